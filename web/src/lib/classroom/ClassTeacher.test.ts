import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryBackend } from '../app/storage';
import { appState } from '../app/store.svelte';
import { installDesktopHost, removeHosts, type FakeDesktopHost } from '../platform/fakeHosts';
import type { ClassroomEvent } from '../platform/hostBridge';
import ClassTeacher from './ClassTeacher.svelte';
import { emptyLesson, type Lesson } from './lesson';
import { finished, frame, hello, leave, PROFILE_A, ROUND_ID } from './lessonFixtures';
import { encodeRoomCode } from './roomCode';
import { TEACHER_CLASS_META_KEY } from '../teacher/teacherClass';
import { LAST_LESSON_KEY, TEACHER_NICK_KEY } from './savedLesson';

const IP = '192.168.1.20';
const PORT = 47801;
const CODE = encodeRoomCode(IP, PORT);
const NOT_DESKTOP = 'Sieťový režim sa spúšťa vo Windows aplikácii Lumor na počítači učiteľa.';

let host: FakeDesktopHost;
let startAnswer: () => unknown;
let saveAnswer: () => unknown;

beforeEach(async () => {
  startAnswer = () => ({ ip: IP, port: PORT });
  saveAnswer = () => true;
  Object.assign(appState, { toggles: { analytics: true } });
  await appState.init({ backend: memoryBackend(), notice: null });
  vi.stubGlobal('confirm', vi.fn(() => true));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  removeHosts();
});

function desktop(): void {
  host = installDesktopHost((cmd) => {
    if (cmd === 'classroom_start') return startAnswer();
    if (cmd === 'classroom_send') return 1;
    if (cmd === 'file_save_binary') return saveAnswer();
    return null;
  });
}

/** Messages sent to pupils, each with its addressee (null: everyone). */
function sent(t?: string): Record<string, unknown>[] {
  return host.calls
    .filter(({ cmd }) => cmd === 'classroom_send')
    .map(({ args }) => {
      const { to, data } = args as { to: string | null; data: string };
      return { to, ...JSON.parse(data) };
    })
    .filter((message) => !t || message.t === t);
}

const meta = () => appState.repo!.rawStore;
const pupil = (event: ClassroomEvent) => host.emit('classroom', event);
const button = (name: string) => screen.getByRole('button', { name });

async function open() {
  desktop();
  const onclose = vi.fn();
  const view = render(ClassTeacher, { onclose });
  await screen.findByText(CODE);
  return { onclose, ...view };
}

async function choose(label: string, value: string): Promise<void> {
  const select = screen.getByLabelText(label) as HTMLSelectElement;
  for (const option of select.options) option.selected = option.value === value;
  await fireEvent.change(select);
}

async function fill(label: string, value: string | number): Promise<void> {
  await fireEvent.input(screen.getByLabelText(label), { target: { value: String(value) } });
}

/** What a browser does on Enter in a text field: submit the field's form, if it has one. */
function pressEnter(field: HTMLInputElement): void {
  const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
  if (field.dispatchEvent(event)) field.form?.requestSubmit();
}

async function assignAdding(): Promise<void> {
  await choose('Cvičenie', 'scitanie-do-20');
  await fireEvent.click(button('Zadať všetkým'));
}

describe('ClassTeacher opening', () => {
  it('in a plain browser shows only the desktop error and starts nothing', async () => {
    render(ClassTeacher, { onclose: vi.fn() });
    expect(await screen.findByText(NOT_DESKTOP)).toBeTruthy();
    expect(screen.queryByText('Kód triedy')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Zadať všetkým' })).toBeNull();
  });

  it('listens before it starts the room, shows the code and address and keeps a teacher nickname', async () => {
    await open();
    expect(host.log.indexOf('listen:classroom')).toBeLessThan(host.log.indexOf('classroom_start'));
    expect(screen.getByText(`adresa ${IP}`)).toBeTruthy();
    expect(screen.getByText(/V sieti ako/)).toBeTruthy();
    expect(screen.getByText(/Zatiaľ nie je pripojený žiadny žiak/)).toBeTruthy();
    const nick = await meta().get('meta', TEACHER_NICK_KEY);
    expect(nick).toEqual({ adjective: expect.any(Number), animal: expect.any(Number) });
  });

  it('while the room is starting shows only the header and the pending code', async () => {
    let started: (address: { ip: string; port: number }) => void = () => {};
    startAnswer = () => new Promise((resolve) => (started = resolve));
    desktop();
    render(ClassTeacher, { onclose: vi.fn() });
    await waitFor(() => expect(host.log).toContain('classroom_start'));
    expect(screen.getByText('…')).toBeTruthy();
    expect(screen.queryByLabelText('Trieda')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Ukončiť hodinu' })).toBeNull();
    expect(screen.queryByText(/Zatiaľ nie je pripojený žiadny žiak/)).toBeNull();

    started({ ip: IP, port: PORT });
    expect(await screen.findByText(CODE)).toBeTruthy();
    expect(screen.getByLabelText('Trieda')).toBeTruthy();
  });

  it.each([
    ['a public address', () => ({ ip: '8.8.4.4', port: PORT }), 'Počítač nie je v lokálnej sieti učebne (nenašla sa súkromná IP adresa).'],
    ['no private address at all', () => ({ ip: null, port: PORT }), 'Počítač nie je v lokálnej sieti učebne (nenašla sa súkromná IP adresa).'],
    ['all room ports taken', () => { throw new Error('Všetky porty učebne sú obsadené'); }, 'Všetky porty učebne sú obsadené'],
    ['a port the code cannot hold', () => ({ ip: IP, port: 50000 }), 'Port mimo rozsahu 47800–48055'],
  ])('with %s replaces the lesson area with the error', async (_case, answer, text) => {
    startAnswer = answer;
    desktop();
    render(ClassTeacher, { onclose: vi.fn() });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Zadať všetkým' })).toBeNull();
  });
});

describe('ClassTeacher lesson', () => {
  it('welcomes a pupil, assigns, follows progress and exports the results as CSV', async () => {
    await open();
    await fill('Trieda', '2.A');
    pupil(hello('s1', 'Anna'));
    await screen.findByText('Anna');
    expect(sent('welcome')).toEqual([{ to: 's1', t: 'welcome', v: 1, className: '2.A', nickname: { adjective: 1, animal: 2 } }]);

    await assignAdding();
    const [assignment] = sent('assign');
    expect(assignment).toMatchObject({ to: null, exerciseKey: 'scitanie-do-20', count: 10, minutes: 15 });
    expect(Number.isInteger(assignment.seed)).toBe(true);
    expect(await screen.findByText('0/10')).toBeTruthy();
    expect(screen.getByText('15 min')).toBeTruthy();

    pupil(frame('s1', { t: 'progress', exerciseKey: 'scitanie-do-20', done: 3, total: 10, first: 2 }));
    expect(await screen.findByText('3/10')).toBeTruthy();
    pupil(finished('s1', { exerciseKey: 'scitanie-do-20' }));
    expect(await screen.findByText('10/10 · 85 % · známka 2')).toBeTruthy();
    // the work line speaks the cards' words
    expect(screen.getByText('hotovo: 1')).toBeTruthy();
    expect(screen.getByText('hotovo', { selector: '.card .status' })).toBeTruthy();

    await fireEvent.click(button('Výsledky (CSV)'));
    await waitFor(() => expect(host.calls.some(({ cmd }) => cmd === 'file_save_binary')).toBe(true));
    const save = host.calls.find(({ cmd }) => cmd === 'file_save_binary')!.args as { name: string; bytes: number[]; ext: string };
    expect(save.name).toBe(`vysledky-2.A-${new Date().toISOString().slice(0, 10)}.csv`);
    expect(save.ext).toBe('csv');
    const csv = new TextDecoder().decode(new Uint8Array(save.bytes));
    expect(csv).toContain('Anna;Sčítanie do 20;');
  });

  it('sends no assignment when Enter is pressed in the class name', async () => {
    await open();
    await choose('Cvičenie', 'scitanie-do-20');
    await fill('Trieda', '2.A');
    pressEnter(screen.getByLabelText('Trieda') as HTMLInputElement);
    await fireEvent.click(button('Zamknúť okná'));
    await waitFor(() => expect(sent('focus')).toHaveLength(1));
    expect(sent('assign')).toEqual([]);
  });

  it('shows the host\'s text when the results cannot be saved, and keeps them', async () => {
    const failure = 'Súbor sa nepodarilo uložiť: Permission denied';
    saveAnswer = () => {
      throw failure;
    };
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    await open();
    pupil(hello('s1', 'Anna'));
    await screen.findByText('Anna');
    await fireEvent.click(button('Výsledky (CSV)'));
    await waitFor(() => expect(alert).toHaveBeenCalledWith(failure));
    expect((button('Výsledky (CSV)') as HTMLButtonElement).disabled).toBe(false);
  });

  it('brings a late pupil up to date: welcome, the assignment, pause and focus', async () => {
    await open();
    await assignAdding();
    await fireEvent.click(button('Pozastaviť'));
    await fireEvent.click(button('Zamknúť okná'));
    expect(sent('pause')).toEqual([{ to: null, t: 'pause', on: true }]);
    expect(sent('focus')).toEqual([{ to: null, t: 'focus', on: true }]);
    expect(button('Okná zamknuté').getAttribute('aria-pressed')).toBe('true');

    pupil(hello('s2', 'Boris'));
    await screen.findByText('Boris');
    expect(sent().filter(({ to }) => to === 's2').map(({ t }) => t)).toEqual(['welcome', 'assign', 'pause', 'focus']);

    await fireEvent.click(button('▶ Pokračovať'));
    await fireEvent.click(button('Okná zamknuté'));
    expect(sent('pause').at(-1)).toEqual({ to: null, t: 'pause', on: false });
    expect(sent('focus').at(-1)).toEqual({ to: null, t: 'focus', on: false });
  });

  it('tells how often a pupil left Lumora, but not before the pupil has left once', async () => {
    await open();
    pupil(hello('s1', 'Anna'));
    await screen.findByText('Anna');
    pupil(frame('s1', { t: 'away', ms: 4000 }));
    pupil(frame('s1', { t: 'progress', exerciseKey: 'scitanie-do-20', done: 1, total: 10, first: 1 }));
    await screen.findByText('1/10');
    expect(screen.queryByTitle('Koľkokrát žiak odišiel z okna Lumora')).toBeNull();

    pupil(frame('s1', { t: 'away', ms: 0 }));
    expect(await screen.findByText('práve mimo Lumora')).toBeTruthy();
    pupil(frame('s1', { t: 'away', ms: 30_000 }));
    expect(await screen.findByText('mimo 1× · 34 s')).toBeTruthy();
  });

  it('adds five minutes only to an assignment with a time limit', async () => {
    await open();
    expect((button('Pozastaviť') as HTMLButtonElement).disabled).toBe(true);
    await fill('Minút', 0);
    await assignAdding();
    expect(sent('assign')[0].minutes).toBeNull();
    expect((button('+5 minút') as HTMLButtonElement).disabled).toBe(true);

    await fill('Minút', 10);
    await fireEvent.click(button('Zadať všetkým'));
    await fireEvent.click(button('+5 minút'));
    expect(sent('extend')).toEqual([{ to: null, t: 'extend', minutes: 5 }]);
    expect(screen.getByText('15 min')).toBeTruthy();
  });

  it('refuses a message with an unsuitable word and sends a clean one trimmed', async () => {
    await open();
    const field = screen.getByLabelText('Správa žiakom') as HTMLInputElement;
    await fill('Správa žiakom', 'ty kurva');
    await fireEvent.click(button('Poslať'));
    expect(screen.getByRole('alert').textContent).toBe('Správa obsahuje nevhodné slovo.');
    expect(field.value).toBe('');
    expect(sent('message')).toEqual([]);

    await fill('Správa žiakom', '  Ešte 2 minúty  ');
    await fireEvent.click(button('Poslať'));
    expect(sent('message')).toEqual([{ to: null, t: 'message', text: 'Ešte 2 minúty' }]);
    expect((button('Poslať') as HTMLButtonElement).disabled).toBe(true);
  });

  it('says the lesson has ended: no more joining, no time limit', async () => {
    const cls = { ...emptyLesson(), assignment: { t: 'assign' as const, exerciseKey: 'scitanie-do-20', count: 10, seed: 77, minutes: 20 }, endsAt: Date.now() + 20 * 60_000 };
    await meta().put('meta', LAST_LESSON_KEY, { savedAt: Date.now() - 60_000, cls, className: '3.B' });
    await open();
    expect(screen.getByText(/žiaci sa pripájajú automaticky/)).toBeTruthy();
    expect(screen.getByText('20 min')).toBeTruthy();
    await fireEvent.click(button('Ukončiť hodinu'));
    expect(screen.getByText(/Hodina je ukončená\./)).toBeTruthy();
    expect(screen.queryByText(/žiaci sa pripájajú automaticky/)).toBeNull();
    expect(screen.queryByText(/\d+ min$/)).toBeNull();
  });

  it('ends the lesson keeping the cards and the export; closing then stops the room', async () => {
    const view = await open();
    pupil(hello('s1', 'Anna'));
    await screen.findByText('Anna');
    await fireEvent.click(button('Ukončiť hodinu'));
    expect(sent('end')).toEqual([{ to: null, t: 'end' }]);
    pupil(leave('s1'));
    expect(await screen.findByText('odpojený')).toBeTruthy();
    expect((button('Výsledky (CSV)') as HTMLButtonElement).disabled).toBe(false);
    expect(host.log).not.toContain('classroom_stop');

    await fireEvent.click(button('Zavrieť'));
    expect(view.onclose).toHaveBeenCalledOnce();
    view.unmount();
    await waitFor(() => expect(host.log).toContain('classroom_stop'));
    expect(host.unlistened).toContain('classroom');
  });

  it('hands the selected teacher class settings to pupils while its box is ticked', async () => {
    await meta().put('meta', TEACHER_CLASS_META_KEY, { id: 'c1', name: '3.B', settings: { timer: 30 } });
    await open();
    pupil(hello('s1', 'Anna'));
    await screen.findByText('Anna');
    expect(sent('welcome')[0].classSettings).toEqual({ classId: 'c1', settings: { timer: 30 } });

    await fireEvent.click(screen.getByLabelText('Nastavenia triedy 3.B'));
    await assignAdding();
    await waitFor(() => expect(sent('assign')).toHaveLength(1));
    expect(sent('assign')[0]).not.toHaveProperty('classSettings');
  });

  it('stores a finished round for the contest sync only when the parent switched it on', async () => {
    await open();
    const append = vi.spyOn(appState.repo!, 'appendRound');
    pupil(hello('s1', 'Anna', [1, 2], PROFILE_A));
    await screen.findByText('Anna');
    pupil(finished('s1', { roundId: ROUND_ID, profileId: PROFILE_A }));
    await screen.findByText('hotovo');
    expect(append).not.toHaveBeenCalled();

    await appState.setParentSettings({ contestSync: true });
    pupil(finished('s1', { roundId: ROUND_ID, profileId: PROFILE_A }));
    await waitFor(() => expect(append).toHaveBeenCalledOnce());
    expect(append.mock.calls[0][0]).toMatchObject({ id: ROUND_ID, profileId: PROFILE_A, effort: 15 });
  });
});

describe('ClassTeacher assignment form', () => {
  it('in a contest offers no pupil choice of tier, limits the count and sends the timer', async () => {
    await open();
    await choose('Cvičenie', 'scitanie-do-20');
    const tiers = () => [...(screen.getByLabelText('Stupeň náročnosti') as HTMLSelectElement).options].map((o) => o.text);
    expect(tiers()).toEqual(['Základ', 'Použitie', 'Uvažovanie', 'žiak si vyberie']);
    await choose('Stupeň náročnosti', 'choice');
    await fireEvent.click(screen.getByLabelText('Súťaž'));
    expect(tiers()).toEqual(['Základ', 'Použitie', 'Uvažovanie']);
    expect((screen.getByLabelText('Stupeň náročnosti') as HTMLSelectElement).value).toBe('core');

    await choose('Čas', '30');
    await fill('Úloh', 50);
    await fireEvent.click(button('Spustiť súťaž'));
    await waitFor(() => expect(sent('assign')).toHaveLength(1));
    const [contest] = sent('assign');
    expect(contest).toMatchObject({ count: 30, contest: true, timer: 30 });
    expect(contest).not.toHaveProperty('tier');

    await fill('Úloh', 1);
    await choose('Stupeň náročnosti', 'challenge');
    await fireEvent.click(button('Spustiť súťaž'));
    await waitFor(() => expect(sent('assign')).toHaveLength(2));
    expect(sent('assign')[1]).toMatchObject({ count: 3, tier: 'challenge' });
  });

  it('for the youngest offers no timer and changing the age group clears the exercise', async () => {
    await open();
    await choose('Cvičenie', 'scitanie-do-20');
    await choose('Vek', 'najmensi');
    expect((screen.getByLabelText('Cvičenie') as HTMLSelectElement).value).toBe('');
    expect((button('Zadať všetkým') as HTMLButtonElement).disabled).toBe(true);
    await fireEvent.click(screen.getByLabelText('Súťaž'));
    expect(screen.queryByLabelText('Čas')).toBeNull();
    await choose('Cvičenie', 'pocitaj-do-5');
    expect(screen.queryByLabelText('Stupeň náročnosti')).toBeNull();
    await fireEvent.click(button('Spustiť súťaž'));
    expect(sent('assign')[0]).not.toHaveProperty('timer');
  });

  it('runs the contest block: ranking, podium to everyone and the diploma', async () => {
    await open();
    await fireEvent.click(screen.getByLabelText('Súťaž'));
    await choose('Cvičenie', 'scitanie-do-20');
    await fireEvent.click(button('Spustiť súťaž'));
    expect(screen.getByText('Poradie sa ukáže, keď niekto dokončí.')).toBeTruthy();
    expect((button('Ukázať víťazov') as HTMLButtonElement).disabled).toBe(true);

    pupil(hello('s1', 'Anna'));
    pupil(hello('s2', 'Boris', [3, 4]));
    pupil(finished('s1', { first: 9, retry: 1, wrong: 0 }));
    pupil(finished('s2', { first: 7, retry: 2, wrong: 1 }));
    await screen.findByText(/^1\./);
    await fireEvent.click(button('Ukázať víťazov'));
    expect(sent('podium')[0]).toMatchObject({ to: null, places: [{ place: 1 }, { place: 2 }] });
    const podium = screen.getByRole('dialog', { name: 'Víťazi súťaže' });
    await fireEvent.click(within(podium).getByRole('button', { name: 'Zavrieť' }));

    await fireEvent.click(button('🏅 Diplom pre triedu'));
    const diploma = screen.getByRole('dialog');
    expect(within(diploma).getByText('za 19 úloh vyriešených spoločne')).toBeTruthy();
    expect(within(diploma).getByText('v súťaži Sčítanie do 20')).toBeTruthy();
  });

  it('shows a pupil whose nickname this version does not know in the ranking, on the podium and the diploma', async () => {
    await open();
    await fireEvent.click(screen.getByLabelText('Súťaž'));
    await choose('Cvičenie', 'scitanie-do-20');
    await fireEvent.click(button('Spustiť súťaž'));
    pupil(hello('s1', 'Anna', [50, 50]));
    pupil(finished('s1'));
    expect(await screen.findByText(/^1\..*neznáma prezývka \(Anna\)/)).toBeTruthy();
    pupil(hello('s2', 'Boris', [3, 4]));
    expect(await screen.findByText('Boris')).toBeTruthy();

    await fireEvent.click(button('Ukázať víťazov'));
    const podium = screen.getByRole('dialog', { name: 'Víťazi súťaže' });
    expect(within(podium).getByText('neznáma prezývka')).toBeTruthy();
    await fireEvent.click(within(podium).getByRole('button', { name: 'Zavrieť' }));
    await fireEvent.click(button('🏅 Diplom pre triedu'));
    expect(within(screen.getByRole('dialog')).getByText('za 9 úloh vyriešených spoločne')).toBeTruthy();
  });

  it('opens the lesson analysis only when the service allows it and there are observations', async () => {
    await open();
    pupil(hello('s1', 'Anna'));
    const items = [{ taskId: 'a1', taskVersion: 1, firstTry: true, solved: true, attempts: 1, durationMs: 900 }];
    pupil(finished('s1', { exerciseKey: 'scitanie-do-20', items }));
    await fireEvent.click(await screen.findByRole('button', { name: 'Analýza hodiny' }));
    expect(screen.getByRole('dialog', { name: 'Analýza hodiny – učebňa' })).toBeTruthy();
    await fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Zavrieť' }));

    Object.assign(appState, { toggles: { analytics: false } });
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Analýza hodiny' })).toBeNull());
  });
});

describe('ClassTeacher saved lesson', () => {
  const HOUR = 3_600_000;

  function savedLesson(): Lesson {
    const lesson = emptyLesson();
    const anna = {
      id: 's7', name: 'Anna', nickname: { adjective: 1, animal: 2 }, status: 'working' as const, exerciseKey: 'scitanie-do-20',
      done: 4, total: 10, first: 3, lastSeen: 1, result: null, help: false,
    };
    return { ...lesson, students: [anna] };
  }

  it('restores a lesson saved 3 h 59 min ago with every pupil offline, and a new lesson forgets it', async () => {
    await meta().put('meta', LAST_LESSON_KEY, { savedAt: Date.now() - 4 * HOUR + 60_000, cls: savedLesson(), className: '3.B' });
    await open();
    expect(await screen.findByText(/^Obnovená hodina z \d+:\d\d – žiaci sa pripájajú automaticky\./)).toBeTruthy();
    expect(screen.getByText('odpojený')).toBeTruthy();
    expect((screen.getByLabelText('Trieda') as HTMLInputElement).value).toBe('3.B');

    pupil(hello('s9', 'Anna'));
    expect(await screen.findByText('pracuje')).toBeTruthy();
    expect(screen.getByText('4/10')).toBeTruthy();

    await fireEvent.click(button('Začať novú hodinu'));
    expect(screen.queryByText('Anna')).toBeNull();
    expect(screen.queryByText(/^Obnovená hodina/)).toBeNull();
    await waitFor(async () => expect(await meta().get('meta', LAST_LESSON_KEY)).toBeUndefined());
  });

  it('brings a new pupil into a restored paused assignment', async () => {
    const cls = { ...savedLesson(), assignment: { t: 'assign' as const, exerciseKey: 'scitanie-do-20', count: 10, seed: 77, minutes: null }, paused: true };
    await meta().put('meta', LAST_LESSON_KEY, { savedAt: Date.now() - HOUR, cls, className: '3.B' });
    await open();
    pupil(hello('s1', 'Boris', [3, 4]));
    await screen.findByText('Boris');
    expect(sent().filter(({ to }) => to === 's1').map(({ t }) => t)).toEqual(['welcome', 'assign', 'pause']);
    expect(sent('assign')[0]).toMatchObject({ seed: 77 });
    expect(sent('welcome')[0]).toMatchObject({ className: '3.B' });
  });

  it('ignores, and keeps, a lesson saved 4 h 1 min ago', async () => {
    const record = { savedAt: Date.now() - 4 * HOUR - 60_000, cls: savedLesson(), className: '3.B' };
    await meta().put('meta', LAST_LESSON_KEY, record);
    await open();
    expect(screen.getByText(/Zatiaľ nie je pripojený žiadny žiak/)).toBeTruthy();
    expect(await meta().get('meta', LAST_LESSON_KEY)).toEqual(record);
  });

  it('saves the lesson a second after a pupil arrives', async () => {
    await open();
    pupil(hello('s1', 'Anna'));
    await waitFor(async () => expect(await meta().get('meta', LAST_LESSON_KEY)).toMatchObject({ className: '', cls: { students: [{ name: 'Anna' }] } }), { timeout: 2500 });
  });
});

describe('ClassTeacher announcing', () => {
  it('announces once, 400 ms after the last letter of the class name', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    desktop();
    render(ClassTeacher, { onclose: vi.fn() });
    await vi.advanceTimersByTimeAsync(0);
    await vi.waitFor(() => expect(screen.getByText(CODE)).toBeTruthy());
    await vi.advanceTimersByTimeAsync(400);
    const announced = () => host.calls.filter(({ cmd }) => cmd === 'classroom_announce').map(({ args }) => args);
    expect(announced()).toHaveLength(1);

    for (const name of ['2', '2.', '2.A']) {
      await fill('Trieda', name);
      await vi.advanceTimersByTimeAsync(300);
    }
    expect(announced()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(100);
    expect(announced()).toHaveLength(2);
    expect(announced()[1]).toMatchObject({ info: { name: '2.A', code: CODE } });

    await fireEvent.click(button('iná'));
    await vi.advanceTimersByTimeAsync(400);
    expect(announced()).toHaveLength(3);
  });
});
