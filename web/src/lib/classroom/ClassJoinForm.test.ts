import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryBackend } from '../app/storage';
import { appState } from '../app/store.svelte';
import type { ClassMembership } from '../online/classMembership';
import type { HomeworkItem } from '../online/homework';
import { installDesktopHost, removeHosts } from '../platform/fakeHosts';
import ClassJoinForm from './ClassJoinForm.svelte';
import { encodeRoomCode } from './roomCode';

const WRONG_CODE = 'Kód nesedí. Skontroluj ho alebo sa opýtaj v škole.';
const CLASS_2A: ClassMembership = { code: 'ABCDEF', className: '2.A' };

let tracked: string[];
let joinedAs: ClassMembership;

function roomAt(ip: string, port: number, name: string) {
  return { ip, port, name, teacherNick: null, code: encodeRoomCode(ip, port) };
}

beforeEach(async () => {
  Object.assign(appState, { profile: null, membership: null, classLink: null, msOn: false, msReturn: null, openHomework: [] });
  await appState.init({ backend: memoryBackend(), notice: null });
  await appState.saveProfile({ ...appState.profile!, name: 'Anna' });
  tracked = [];
  joinedAs = CLASS_2A;
  vi.spyOn(appState, 'track').mockImplementation((name) => void tracked.push(name));
  vi.spyOn(appState.homework, 'check').mockResolvedValue({ ok: true, target: 'triedy 2.A, ZŠ Lipová' });
  vi.spyOn(appState.homework, 'join').mockResolvedValue(null);
  vi.spyOn(appState, 'loadHomework').mockImplementation(async () => {
    appState.membership = joinedAs;
    appState.openHomework = [{ id: 'h1', title: 'Sčítanie', teacher: 'p. Nová', done: false } satisfies HomeworkItem];
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  removeHosts();
});

function open() {
  const props = { onconnect: vi.fn(), onexit: vi.fn() };
  render(ClassJoinForm, props);
  return props;
}

const field = () => screen.getByLabelText('Kód triedy alebo z kartičky') as HTMLInputElement;
const press = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));

async function submitCode(code: string): Promise<void> {
  await fireEvent.input(field(), { target: { value: code } });
  await press('Pripojiť');
}

describe('ClassJoinForm: codes', () => {
  it.each([
    ['R2M0-22G0', ['192.168.1.10', 47800]],
    ['r2m0 22g0', ['192.168.1.10', 47800]],
  ])('connects a room code %s to its address', async (code, address) => {
    const { onconnect } = open();
    await submitCode(code);
    expect(onconnect).toHaveBeenCalledWith(...address);
    expect(appState.homework.join).not.toHaveBeenCalled();
  });

  it.each(['', 'XYZ', 'ABCDEF-1'])('refuses %j without sending anything', async (code) => {
    const { onconnect } = open();
    await submitCode(code);
    expect(screen.getByRole('alert').textContent).toBe(WRONG_CODE);
    expect(onconnect).not.toHaveBeenCalled();
    expect(appState.homework.check).not.toHaveBeenCalled();
    await fireEvent.input(field(), { target: { value: 'AB' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('ešte 4 znaky')).toBeTruthy();
  });

  it('joins a class code on the server and shows the joined view', async () => {
    const { onconnect, onexit } = open();
    await submitCode('abcdef');
    expect(appState.homework.join).toHaveBeenCalledWith('abcdef', appState.profile, undefined);
    expect(onconnect).not.toHaveBeenCalled();
    expect(await screen.findByText('Si v triede 2.A!')).toBeTruthy();
    expect(screen.getByText('Domáce úlohy od p. Nová nájdeš na úvodnej obrazovke.')).toBeTruthy();
    expect(tracked).toEqual(['feature:homework-join']);
    await press('Super');
    expect(onexit).toHaveBeenCalledOnce();
  });

  it('shows a failed join and stays on the form', async () => {
    vi.mocked(appState.homework.join).mockResolvedValue('Taký kód nepoznáme.');
    open();
    await submitCode('ABCDEF');
    expect((await screen.findByRole('alert')).textContent).toBe('Taký kód nepoznáme.');
    expect(screen.getByRole('button', { name: 'Pripojiť' })).toBeTruthy();
  });

  it('asks whether a pupil code leads to the right class before joining', async () => {
    open();
    await submitCode('ABCDEF-12');
    expect(await screen.findByText('Pripájaš sa do triedy 2.A, ZŠ Lipová.')).toBeTruthy();
    expect(field().readOnly).toBe(true);
    expect(appState.homework.join).not.toHaveBeenCalled();

    await press('Nie je to moja trieda');
    expect(field().value).toBe('ABCDEF-12');
    expect(field().readOnly).toBe(false);
    await waitFor(() => expect(document.activeElement).toBe(field()));
    expect(tracked).toEqual(['feature:homework-join-not-mine']);

    await press('Pripojiť');
    await fireEvent.click(await screen.findByRole('button', { name: 'Áno, to je moja trieda' }));
    expect(await screen.findByText('Si v triede 2.A!')).toBeTruthy();
    expect(appState.homework.join).toHaveBeenCalledOnce();
    expect(tracked.at(-1)).toBe('feature:homework-join-card');
  });

  it('asks before changing the class: staying empties the field, changing joins the new class', async () => {
    appState.membership = CLASS_2A;
    joinedAs = { code: 'GHJKMN', className: '3.B' };
    open();
    expect(screen.getByText(/Už si v triede/).textContent).toContain('2.A');
    await submitCode('GHJKMN');
    expect(screen.getByText('Toto je kód inej triedy.')).toBeTruthy();
    await press('Zostať v 2.A');
    expect(field().value).toBe('');
    expect(appState.homework.join).not.toHaveBeenCalled();

    await submitCode('GHJKMN');
    await press('Zmeniť triedu');
    expect(await screen.findByText('Si v triede 3.B!')).toBeTruthy();
    expect(tracked).toEqual(['feature:homework-switch-class']);
  });

  it('looks a pupil code from a class link up at once, and explains a class code from a link', async () => {
    appState.classLink = { code: 'ABCDEF-12' };
    const first = render(ClassJoinForm, { onconnect: vi.fn(), onexit: vi.fn() });
    expect(await screen.findByText('Pripájaš sa do triedy 2.A, ZŠ Lipová.')).toBeTruthy();
    first.unmount();

    appState.classLink = { code: 'ABCDEF' };
    open();
    expect(field().value).toBe('ABCDEF');
    expect(screen.getByText('Kód je z odkazu od učiteľa. Ťukni na Pripojiť.')).toBeTruthy();
    await fireEvent.input(field(), { target: { value: 'ABCDEG' } });
    expect(screen.queryByText('Kód je z odkazu od učiteľa. Ťukni na Pripojiť.')).toBeNull();
  });

  it('makes a child without a name choose one before a server join; "Späť" abandons it', async () => {
    await appState.saveProfile({ ...appState.profile!, name: 'Dieťa' });
    open();
    await submitCode('ABCDEF');
    expect(screen.getByRole('heading', { name: 'Tvoje meno pre učiteľa' })).toBeTruthy();
    await press('Späť');
    expect(screen.getByRole('heading', { name: 'Pripojiť sa k triede' })).toBeTruthy();
    expect(appState.homework.join).not.toHaveBeenCalled();
    await press('Pripojiť');
    await fireEvent.input(screen.getByLabelText('Tvoje meno pre učiteľa'), { target: { value: 'Miško' } });
    await press('Pokračovať');
    await waitFor(() => expect(appState.homework.join).toHaveBeenCalledOnce());
    expect(vi.mocked(appState.homework.join).mock.calls[0][1].name).toBe('Miško');
  });
});

describe('ClassJoinForm: rooms on the network', () => {
  function desktopWith(rooms: unknown[]) {
    return installDesktopHost((cmd) => (cmd === 'classroom_discover' ? rooms : null));
  }

  it('in a plain browser has no find button and a note for adults', () => {
    open();
    expect(screen.queryByRole('button', { name: /Nájsť učebňu v sieti/ })).toBeNull();
    expect(screen.getByText('Napíš kód z kartičky alebo kód triedy. Dostaneš ho v škole.')).toBeTruthy();
    expect(screen.getByText(/Pre dospelých: do učebne v sieti/)).toBeTruthy();
  });

  it('says when no room was found, and counts the search', async () => {
    desktopWith([]);
    open();
    expect(screen.queryByText(/Pre dospelých/)).toBeNull();
    await press(/Nájsť učebňu v sieti/);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Učebňu sa nepodarilo nájsť – napíšte kód triedy, ktorý ste dostali v škole.',
    );
    expect(tracked).toEqual(['feature:classroom-discover']);
  });

  it('offers one found room as one big button, which asks a nameless child for a name first', async () => {
    await appState.saveProfile({ ...appState.profile!, name: 'Dieťa' });
    desktopWith([roomAt('192.168.1.10', 47800, '3.B')]);
    const { onconnect } = open();
    await press(/Nájsť učebňu v sieti/);
    await fireEvent.click(await screen.findByRole('button', { name: /Pripojiť sa: 3\.B/ }));
    expect(onconnect).not.toHaveBeenCalled();
    await fireEvent.input(screen.getByLabelText('Tvoje meno pre učiteľa'), { target: { value: 'Miško' } });
    await press('Pokračovať');
    await waitFor(() => expect(onconnect).toHaveBeenCalledWith('192.168.1.10', 47800));
    expect(appState.profile!.name).toBe('Miško');
  });

  it('lists several rooms with their codes', async () => {
    desktopWith([roomAt('192.168.1.10', 47800, '3.B'), roomAt('192.168.1.11', 47801, '4.A')]);
    const { onconnect } = open();
    await press(/Nájsť učebňu v sieti/);
    expect(await screen.findByText('Ťukni na svoju učebňu:')).toBeTruthy();
    const buttons = screen.getAllByRole('button', { name: /kód / });
    expect(buttons.map((b) => b.textContent?.replace(/\s+/g, ' ').trim())).toEqual([
      `3.B kód ${encodeRoomCode('192.168.1.10', 47800)}`,
      `4.A kód ${encodeRoomCode('192.168.1.11', 47801)}`,
    ]);
    await fireEvent.click(buttons[1]);
    expect(onconnect).toHaveBeenCalledWith('192.168.1.11', 47801);
    expect(screen.queryByText('Ťukni na svoju učebňu:')).toBeNull();
  });
});

describe('ClassJoinForm: school account', () => {
  const TICKET = 'ticket-1';

  it('joins the only class of a school account at once', async () => {
    vi.spyOn(appState.api, 'microsoftClasses').mockResolvedValue({
      ok: true,
      data: { memberships: [{ id: 'c1', name: '2.A' }], classes: [] },
    });
    const joinMicrosoft = vi.spyOn(appState.homework, 'joinMicrosoft').mockResolvedValue(null);
    open();
    appState.msReturn = { purpose: 'pupil', ticket: TICKET };
    expect(await screen.findByText('Si v triede 2.A!')).toBeTruthy();
    expect(joinMicrosoft).toHaveBeenCalledWith(TICKET, 'c1', appState.profile);
    expect(appState.msReturn).toBeNull();
    expect(tracked).toEqual(['feature:homework-join-microsoft']);
  });

  it('offers several classes, says when there are none, and shows sign-in errors', async () => {
    const classes = vi.spyOn(appState.api, 'microsoftClasses');
    classes.mockResolvedValueOnce({ ok: true, data: { memberships: [{ id: 'c1', name: '2.A' }], classes: [{ id: 'c2', name: '2.B' }] } });
    open();
    appState.msReturn = { purpose: 'pupil', ticket: TICKET };
    expect(await screen.findByText('Ťukni na svoju triedu:')).toBeTruthy();
    expect(screen.getByRole('button', { name: '2.B' })).toBeTruthy();

    appState.msReturn = { purpose: 'pupil', error: 'cancelled' };
    expect((await screen.findByRole('alert')).textContent).toBe('Prihlásenie sa zrušilo.');

    classes.mockResolvedValueOnce({ ok: true, data: { memberships: [], classes: [] } });
    appState.msReturn = { purpose: 'pupil', ticket: TICKET };
    expect(await screen.findByText('Prihlásenie sa podarilo. Teraz napíš kód triedy – nabudúce ho už netreba.')).toBeTruthy();

    appState.msReturn = { purpose: 'teacher', ticket: TICKET };
    await Promise.resolve();
    expect(appState.msReturn).not.toBeNull();
  });

  it('links the school account to the membership', async () => {
    appState.membership = CLASS_2A;
    const link = vi.spyOn(appState.homework, 'linkMicrosoft').mockResolvedValue(null);
    open();
    appState.msReturn = { purpose: 'pupil-link', profileId: appState.profile!.id, ticket: TICKET };
    expect(await screen.findByText('Školský účet je prepojený. Na inom zariadení sa prihlásiš bez kódu.')).toBeTruthy();
    expect(link).toHaveBeenCalledWith(appState.profile!.id, TICKET);
  });
});
