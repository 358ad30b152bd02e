import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it } from 'vitest';
import App from './App.svelte';
import ClassScreenDouble from './lib/app/fixtures/ClassScreenDouble.svelte';
import { notePinSuccess } from './lib/app/pin';
import { LAZY_SCREENS } from './lib/app/screens';
import { appState } from './lib/app/store.svelte';
import { MEMORY_NOTICE, memoryBackend } from './lib/app/storage';

beforeEach(async () => {
  history.replaceState(null, '', '#/');
  notePinSuccess();
  Object.assign(appState, { inClass: false, classLink: null, membership: null, profile: null, screen: { name: 'home' } });
  await appState.init({ backend: memoryBackend(), notice: null });
});

async function setPin(pin: string): Promise<void> {
  await fireEvent.input(await screen.findByLabelText('Nový PIN'), { target: { value: pin } });
  await fireEvent.input(screen.getByLabelText('Zopakujte PIN'), { target: { value: pin } });
  await fireEvent.click(screen.getByRole('button', { name: 'Pokračovať' }));
}

describe('App', () => {
  it("opens on the child's home with the mascot and the way to the adults", () => {
    render(App);
    expect(screen.getByRole('heading', { name: 'Ahoj!' })).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Dunka' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Pre rodičov' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('says when its first screen is in the document, and only then', () => {
    const seen: (HTMLElement | null)[] = [];
    render(App, { props: { onready: () => seen.push(screen.queryByRole('heading', { name: 'Ahoj!' })) } });
    expect(seen).toHaveLength(1);
    expect(seen[0]).toBeTruthy();
  });

  it('opens the adult panel only behind the PIN, and asks again after the panel was closed', async () => {
    render(App);
    await fireEvent.click(screen.getByRole('button', { name: 'Pre rodičov' }));
    expect(location.hash).toBe('#/rodic');
    expect(screen.queryByRole('heading', { name: 'Pre rodičov' })).toBeNull();
    await setPin('2468');
    // Hashing the new PIN at its real cost takes seconds on a busy machine.
    expect(await screen.findByRole('heading', { name: 'Pre rodičov' }, { timeout: 20_000 })).toBeTruthy();
    // The teacher's screen opens from the panel without a second PIN and returns to it.
    await fireEvent.click(screen.getByRole('button', { name: 'Učebňa v sieti' }));
    expect(location.hash).toBe('#/ucebna');
    expect(await screen.findByRole('heading', { name: 'Učebňa v sieti' }, { timeout: 3000 })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Zavrieť' }));
    expect(location.hash).toBe('#/rodic');
    expect(await screen.findByRole('heading', { name: 'Pre rodičov' })).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Zavrieť' }));
    expect(location.hash).toBe('#/');
    await fireEvent.click(await screen.findByRole('button', { name: 'Pre rodičov' }));
    expect(await screen.findByLabelText('PIN')).toBeTruthy();
  }, 30_000);

  it('goes back home when the adult gives up at the PIN, and sends unknown screens home', async () => {
    history.replaceState(null, '', '#/nieco');
    render(App);
    expect(location.hash).toBe('#/');
    await fireEvent.click(screen.getByRole('button', { name: 'Pre rodičov' }));
    await fireEvent.click(await screen.findByRole('button', { name: 'Zrušiť' }));
    expect(location.hash).toBe('#/');
    expect(await screen.findByRole('heading', { name: 'Ahoj!' })).toBeTruthy();
  });

  it('lets the child play a round from the home and leave it again', async () => {
    render(App);
    await fireEvent.click(screen.getByRole('button', { name: 'Sčítanie do 20' }));
    await fireEvent.click(await screen.findByRole('button', { name: 'Použitie' }));
    expect(await screen.findByRole('region', { name: 'Sčítanie do 20' })).toBeTruthy();
    expect(location.hash).toBe('#/kolo:cvicenie=scitanie-do-20');
    expect(appState.exerciseKey).toBe('scitanie-do-20');
    await fireEvent.click(screen.getByRole('button', { name: 'Koniec' }));
    expect(await screen.findByRole('heading', { name: 'Ahoj!' })).toBeTruthy();
    expect(appState.exerciseKey).toBeNull();
    await waitFor(() => expect(location.hash).toBe('#/'));
  });

  it('shows the storage notice when the data lives only in memory', async () => {
    await appState.init({ backend: memoryBackend(), notice: MEMORY_NOTICE });
    render(App);
    expect(screen.getByRole('alert').textContent).toBe(MEMORY_NOTICE);
  });

  it("opens the pupil's class screen from the home tile and comes back with Späť", async () => {
    render(App);
    await fireEvent.click(screen.getByRole('button', { name: /Trieda/ }));
    expect(appState.inClass).toBe(true);
    expect(await screen.findByRole('heading', { name: 'Pripojiť sa k triede' })).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Späť' }));
    expect(appState.inClass).toBe(false);
    expect(await screen.findByRole('heading', { name: 'Ahoj!' })).toBeTruthy();
  });

  it('keeps a pending class link on leaving the class screen only when it is for the current class', async () => {
    const realScreen = LAZY_SCREENS.class;
    LAZY_SCREENS.class = async () => ({ default: ClassScreenDouble });
    try {
      render(App);
      for (const [membership, kept] of [[null, false], [{ code: 'AB12CD', className: '2.A' }, true]] as const) {
        appState.membership = membership;
        appState.classLink = { code: 'AB12CD' };
        appState.inClass = true;
        await fireEvent.click(await screen.findByRole('button', { name: 'Odísť z triedy' }));
        expect(appState.inClass).toBe(false);
        expect(appState.classLink).toEqual(kept ? { code: 'AB12CD' } : null);
        await screen.findByRole('heading', { name: 'Ahoj!' });
      }
    } finally {
      LAZY_SCREENS.class = realScreen;
    }
  });
});
