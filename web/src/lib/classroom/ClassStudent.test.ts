import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nicknameText } from '../app/nicknames';
import { makePinRecord, PIN_META_KEY } from '../app/pin';
import { memoryBackend } from '../app/storage';
import { appState } from '../app/store.svelte';
import { findExercise } from '../engine/catalogue';
import { generateTasks } from '../engine/generateTasks';
import { installDesktopHost, removeHosts } from '../platform/fakeHosts';
import ClassStudent from './ClassStudent.svelte';
import { FakeSocket } from './socketFixtures';

let sockets: FakeSocket[];
const last = () => sockets[sockets.length - 1];
const sent = (t: string) => last().sent.map((text) => JSON.parse(text)).filter((message) => message.t === t);

const ASSIGN = { t: 'assign', exerciseKey: 'scitanie-do-20', count: 3, seed: 42, minutes: null };
const adding = findExercise('scitanie-do-20')!;

beforeEach(async () => {
  sockets = [];
  vi.stubGlobal(
    'WebSocket',
    class extends FakeSocket {
      constructor(url: string) {
        super(url);
        sockets.push(this);
      }
    },
  );
  Object.assign(appState, { profile: null, membership: null, classLink: null, classroomLayer: null });
  await appState.init({ backend: memoryBackend(), notice: null });
  await nameChild('Anna');
});

afterEach(() => {
  vi.unstubAllGlobals();
  removeHosts();
});

async function nameChild(name: string): Promise<void> {
  await appState.saveProfile({ ...appState.profile!, name });
}

function open() {
  const onexit = vi.fn();
  const view = render(ClassStudent, { onexit });
  return { onexit, ...view };
}

async function typeCode(code: string): Promise<void> {
  await fireEvent.input(screen.getByLabelText('Kód triedy alebo z kartičky'), { target: { value: code } });
  await fireEvent.click(screen.getByRole('button', { name: 'Pripojiť' }));
}

/** Opens the screen and joins the room of R2M0-22G0 with an open connection. */
async function joined() {
  const view = open();
  await typeCode('R2M0-22G0');
  last().open();
  await screen.findByText('Čakáme na prvú úlohu.');
  return view;
}

async function teacher(message: unknown): Promise<void> {
  last().receive(message);
  await Promise.resolve();
}

async function answer(value: string | number): Promise<void> {
  await fireEvent.input(screen.getByLabelText('Odpoveď'), { target: { value: String(value) } });
  await fireEvent.click(screen.getByRole('button', { name: 'Skontrolovať' }));
}

describe('ClassStudent: connecting', () => {
  it('connects to the room of a typed code, introduces the child and follows the connection', async () => {
    open();
    await typeCode('r2m0 22g0');
    expect(last().url).toBe('ws://192.168.1.10:47800');
    expect(screen.getByText('Pripájam sa…')).toBeTruthy();
    last().open();
    expect(sent('hello')).toEqual([
      { t: 'hello', v: 1, name: 'Anna', nickname: appState.profile!.nickname, ageGroup: appState.profile!.ageGroup, profileId: appState.profile!.id },
    ]);
    expect(await screen.findByText('Si v triede!')).toBeTruthy();
    last().drop();
    expect(await screen.findByText('Hľadám spojenie s triedou…')).toBeTruthy();
    expect(screen.getByText('Skontroluj kód alebo pripojenie k sieti.')).toBeTruthy();
  });

  it('asks a child with a placeholder name for a name first, and introduces it by that name', async () => {
    await nameChild('Dieťa');
    open();
    await typeCode('R2M0-22G0');
    expect(sockets).toHaveLength(0);
    expect(screen.getByRole('heading', { name: 'Tvoje meno pre učiteľa' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Pokračovať' }));
    expect(screen.getByRole('alert').textContent).toBe('Napíš svoje meno alebo prezývku, napríklad Miško.');
    await fireEvent.input(screen.getByLabelText('Tvoje meno pre učiteľa'), { target: { value: 'Miško' } });
    expect(screen.getByRole('alert').textContent).toBe('');
    await fireEvent.click(screen.getByRole('button', { name: 'Pokračovať' }));
    await waitFor(() => expect(sockets).toHaveLength(1));
    last().open();
    expect(sent('hello')[0].name).toBe('Miško');
  });

  it('leaves a connection that never succeeds through "Odpojiť sa" and closes it for good', async () => {
    const { onexit, unmount } = open();
    await typeCode('R2M0-22G0');
    last().drop();
    await screen.findByText('Hľadám spojenie s triedou…');
    appState.classroomLayer = { settings: {} };
    await fireEvent.click(screen.getByRole('button', { name: 'Odpojiť sa' }));
    expect(onexit).toHaveBeenCalledOnce();
    unmount();
    expect(appState.classroomLayer).toBeNull();
  });
});

describe('ClassStudent: the lesson flow', () => {
  it('shows the class and the nickname the teacher gave, and takes the class settings', async () => {
    await joined();
    const own = appState.profile!.nickname;
    const other = { adjective: (own.adjective + 1) % 36, animal: own.animal };
    const settings = { classId: 'c1', settings: { hints: false } };
    await teacher({ t: 'welcome', v: 1, className: '2.A', nickname: other, classSettings: settings });
    expect(screen.getByText('Si v triede 2.A!')).toBeTruthy();
    expect(screen.getByText(/je v triede už obsadený, dnes si/).textContent).toContain(nicknameText(other));
    expect(appState.classroomLayer).toEqual(settings);
    await teacher({ t: 'welcome', v: 1, className: '2.A', nickname: { ...own, number: 3 } });
    expect(screen.getByText(/Rovnakú prezývku tu má ešte niekto/).textContent).toContain(nicknameText({ ...own, number: 3 }));
    expect(appState.classroomLayer).toBeNull();
  });

  it('plays the assignment, reports progress and the result, and keeps the round for the same seed and tier', async () => {
    await joined();
    const tasks = generateTasks(adding, 3, 42, 'core');
    await teacher({ ...ASSIGN, classSettings: { settings: { hints: true } } });
    expect(appState.classroomLayer).toEqual({ settings: { hints: true } });
    expect(screen.getByRole('heading', { name: tasks[0].prompt })).toBeTruthy();
    await answer(tasks[0].answer);
    expect(sent('progress')).toEqual([{ t: 'progress', exerciseKey: 'scitanie-do-20', done: 1, total: 3, first: 1 }]);

    await teacher(ASSIGN);
    expect(screen.getByText('Správne!')).toBeTruthy();
    // a change of the assigned tier starts the round anew
    await teacher({ ...ASSIGN, tier: 'extended' });
    expect(screen.queryByText('Správne!')).toBeNull();
    await teacher(ASSIGN);
    for (const task of tasks) {
      await answer(task.answer);
      if (task !== tasks.at(-1)) await fireEvent.click(screen.getByRole('button', { name: 'Ďalej' }));
    }
    const [finished] = sent('finished');
    expect(finished).toMatchObject({ exerciseKey: 'scitanie-do-20', tasks: 3, first: 3, profileId: appState.profile!.id, seed: 42 });
    expect(Object.keys(finished).slice(0, 3)).toEqual(['t', 'exerciseKey', 'tasks']);
    expect(finished.tier).toBeUndefined();
  });

  it('lets the child pick the tier when the teacher leaves it open, and keeps the pick for that assignment', async () => {
    await joined();
    const choice = { ...ASSIGN, tier: 'choice' };
    await teacher(choice);
    const picker = screen.getByRole('dialog', { name: 'Vyber si stupeň' });
    expect([...picker.querySelectorAll('button')].map((b) => b.textContent?.trim())).toEqual(['Základ', 'Použitie', 'Uvažovanie']);
    expect(picker.querySelectorAll('svg.tier-icon')).toHaveLength(3);
    expect(screen.queryByLabelText('Odpoveď')).toBeNull();

    await fireEvent.click(within(picker).getByRole('button', { name: 'Použitie' }));
    const tasks = generateTasks(adding, 3, 42, 'extended');
    expect(screen.getByRole('heading', { name: tasks[0].prompt })).toBeTruthy();
    await answer(tasks[0].answer);
    await teacher(choice);
    expect(screen.getByText('Správne!')).toBeTruthy();

    await teacher({ ...choice, seed: 43 });
    expect(screen.getByRole('dialog', { name: 'Vyber si stupeň' })).toBeTruthy();
  });

  it.each([
    ['class settings with a timer time every task', { classSettings: { settings: { timer: 30 } } }, '⏱ 30 s'],
    ['no class settings leave the tasks untimed', {}, null],
  ])('%s', async (_case, extra, shown) => {
    await joined();
    await teacher({ ...ASSIGN, ...extra });
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.queryByText(/⏱ \d+ s/)?.textContent ?? null).toBe(shown);
  });

  it('asks for help, clears it on a new assignment without telling the teacher, and ignores extend', async () => {
    await joined();
    await teacher(ASSIGN);
    await fireEvent.click(screen.getByRole('button', { name: /Potrebujem pomoc/ }));
    expect(screen.getByRole('button', { name: /Čakám na pomoc/ }).classList.contains('on')).toBe(true);
    await teacher({ t: 'extend', minutes: 5 });
    expect(screen.getByRole('button', { name: /Čakám na pomoc/ })).toBeTruthy();
    await teacher({ ...ASSIGN, seed: 43 });
    expect(screen.getByRole('button', { name: /Potrebujem pomoc/ })).toBeTruthy();
    expect(sent('help')).toEqual([{ t: 'help', on: true }]);
  });

  it('shows the contest line, the teacher message, pause and the podium until an assignment', async () => {
    await joined();
    await teacher({ ...ASSIGN, contest: true, timer: 15 });
    expect(screen.getByText(/Súťaž! Snaž sa mať čo najviac správne na prvý pokus\./).textContent).toContain('⏱ 15 s na úlohu.');
    expect(screen.getByText(/Úloha 1 z 3/)).toBeTruthy();
    await teacher({ t: 'message', text: 'Ticho, prosím' });
    await fireEvent.click(screen.getByRole('button', { name: /Ticho, prosím/ }));
    expect(screen.queryByText(/Ticho, prosím/)).toBeNull();
    await teacher({ t: 'pause', on: true });
    expect(screen.getByText('Pozastavené – počkaj chvíľu.')).toBeTruthy();
    await teacher({ t: 'podium', places: [{ place: 1, nickname: { adjective: 0, animal: 1 } }] });
    expect(screen.getByRole('dialog', { name: 'Víťazi súťaže' })).toBeTruthy();
    await teacher({ ...ASSIGN, seed: 7 });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByText('Pozastavené – počkaj chvíľu.')).toBeNull();
  });

  it('keeps the teacher message until a new message or the next assignment, not across it', async () => {
    await joined();
    await teacher({ t: 'message', text: 'Začíname' });
    expect(screen.getByText(/Začíname/)).toBeTruthy();
    await teacher(ASSIGN);
    expect(screen.queryByText(/Začíname/)).toBeNull();
    await teacher({ t: 'message', text: 'Pracujte potichu' });
    await teacher(ASSIGN);
    expect(screen.getByText(/Pracujte potichu/)).toBeTruthy();
    await teacher({ t: 'message', text: 'Ešte minúta' });
    expect(screen.queryByText(/Pracujte potichu/)).toBeNull();
    await teacher({ ...ASSIGN, seed: 43 });
    expect(screen.queryByText(/Ešte minúta/)).toBeNull();
  });

  it('keeps the waiting view for an exercise this version does not know', async () => {
    await joined();
    await teacher({ ...ASSIGN, exerciseKey: 'nezname-cvicenie' });
    expect(screen.getByText('Čakáme na prvú úlohu.')).toBeTruthy();
  });

  it('ends the lesson: no reconnect, the ended view, and "Hotovo" leaves', async () => {
    const { onexit } = await joined();
    await teacher(ASSIGN);
    await teacher({ t: 'end' });
    expect(screen.getByText('Hodina sa skončila. Ďakujem!')).toBeTruthy();
    expect(last().readyState).toBe(3);
    await new Promise((resolve) => setTimeout(resolve, 1100));
    expect(sockets).toHaveLength(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Hotovo' }));
    expect(onexit).toHaveBeenCalledOnce();
  });

  it('tells the teacher when the child leaves the window and comes back', async () => {
    await joined();
    window.dispatchEvent(new Event('blur'));
    window.dispatchEvent(new Event('focus'));
    const away = sent('away');
    expect(away[0]).toEqual({ t: 'away', ms: 0 });
    expect(away[1].ms).toBeGreaterThanOrEqual(1);
  });
});

describe('ClassStudent: focus lock', () => {
  it('in a browser shows the focus prompt and asks for the adult PIN before leaving', async () => {
    const { onexit } = await joined();
    await appState.repo!.rawStore.put('meta', PIN_META_KEY, await makePinRecord('2468', 1000));
    await teacher({ t: 'focus', on: true });
    expect(await screen.findByRole('button', { name: /Sústredený režim je zapnutý\. Ťukni sem\./ })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Odpojiť sa' }));
    expect(await screen.findByRole('dialog')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Zrušiť' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onexit).not.toHaveBeenCalled();
    await teacher({ t: 'end' });
    expect(screen.queryByRole('button', { name: /Sústredený režim/ })).toBeNull();
  });

  it('without an adult PIN on the device keeps the child in the locked lesson until the teacher ends it', async () => {
    const { onexit } = await joined();
    await teacher({ t: 'focus', on: true });
    await fireEvent.click(screen.getByRole('button', { name: 'Odpojiť sa' }));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('Čakáme na prvú úlohu.')).toBeTruthy();
    expect(onexit).not.toHaveBeenCalled();

    await teacher({ t: 'focus', on: false });
    await fireEvent.click(screen.getByRole('button', { name: 'Odpojiť sa' }));
    expect(onexit).toHaveBeenCalledOnce();
  });

  it('on the desktop host locks the window, never shows the prompt, and the end releases the lock', async () => {
    const host = installDesktopHost((cmd) => (cmd === 'fullscreen_get' ? false : null));
    await joined();
    await teacher({ t: 'focus', on: true });
    await waitFor(() => expect(host.calls).toContainEqual({ cmd: 'focus_lock', args: { on: true } }));
    expect(screen.queryByRole('button', { name: /Sústredený režim/ })).toBeNull();
    await teacher({ t: 'end' });
    await waitFor(() => expect(host.calls.at(-2)).toEqual({ cmd: 'focus_lock', args: { on: false } }));
  });
});
