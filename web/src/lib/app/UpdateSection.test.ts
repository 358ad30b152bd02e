import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryBackend } from './storage';
import { appState } from './store.svelte';
import UpdateSection from './UpdateSection.svelte';

beforeEach(async () => {
  await appState.init({ backend: memoryBackend(), notice: null });
  Object.assign(appState, { updateBg: 'idle', updateManaged: false, updateOffer: { kind: 'none' }, updateCheckedAt: 0 });
  vi.stubGlobal('navigator', { ...navigator, onLine: true });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const UNANSWERED = 'Kontrola neprebehla: údaje o novej verzii sa nepodarilo načítať. Skúste to neskôr.';
const checkNow = () => fireEvent.click(screen.getByRole('button', { name: 'Skontrolovať teraz' }));

describe('update section of the adult panel', () => {
  it('points the desktop to the download page for a newer version', () => {
    appState.updateOffer = { kind: 'available', version: '0.7.0', notes: ['Nové mapy.'], action: 'download', url: null };
    render(UpdateSection);
    expect(screen.getByText('Je nová verzia 0.7.0')).toBeTruthy();
    expect(screen.getByText('Nové mapy.')).toBeTruthy();
    expect(screen.getByText('Nový inštalátor nájdete na lumor.example/stiahnut.')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'lumor.example/stiahnut' }).getAttribute('href')).toBe('https://lumor.example/stiahnut');
  });

  it('tells of a ready download and promises the install on close unless it failed before', async () => {
    appState.updateOffer = { kind: 'available', version: '0.7.0', notes: [], action: 'install', url: null };
    appState.updateBg = 'ready';
    appState.updateNeedsConfirm = false;
    render(UpdateSection);
    expect(screen.getByText('Pripravená verzia 0.7.0 – nainštaluje sa pri zatvorení')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Aktualizovať' })).toBeTruthy();
    appState.updateNeedsConfirm = true;
    await waitFor(() => expect(screen.getByText('Pripravená verzia 0.7.0')).toBeTruthy());
  });

  it('saves the preferences and checks on request, but offers neither when updates are managed', async () => {
    const { unmount } = render(UpdateSection);
    await fireEvent.click(screen.getByLabelText('Hľadať nové verzie (najviac raz za deň)'));
    await waitFor(() => expect(appState.updatePrefs.check).toBe(false));
    expect(await appState.repo!.rawStore.get('meta', 'update:prefs')).toEqual({ check: false, installOnClose: true });
    const check = vi.spyOn(appState, 'checkUpdateNow').mockResolvedValue(true);
    await fireEvent.click(screen.getByRole('button', { name: 'Skontrolovať teraz' }));
    expect(check).toHaveBeenCalled();
    unmount();

    appState.updateManaged = true;
    render(UpdateSection);
    expect(screen.queryByRole('button', { name: 'Skontrolovať teraz' })).toBeNull();
  });

  it('says at once that it checks, and tells the time only once the version file answered', async () => {
    let answer!: (response: Response) => void;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))));
    render(UpdateSection);
    await checkNow();
    expect(screen.getByRole('status').textContent?.trim()).toBe('Kontroluje sa…');
    expect((screen.getByRole('button', { name: 'Skontrolovať teraz' }) as HTMLButtonElement).disabled).toBe(true);
    answer(Response.json({ version: '0.7.0', date: null, notes: [], windows: null }));
    await waitFor(() => expect(screen.getByRole('status').textContent?.trim()).toMatch(/^Skontrolované o \d{1,2}:\d{2}$/));
    expect(screen.getByText('Je nová verzia 0.7.0')).toBeTruthy();
  });

  it.each([
    ['the device is offline', () => vi.stubGlobal('navigator', { ...navigator, onLine: false })],
    ['the network fails', () => vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))))],
    ['the server answers with an error', () => vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 502 })))],
    ['the record is invalid', () => vi.stubGlobal('fetch', vi.fn(async () => Response.json({ version: 'nová' })))],
  ])('says the check did not get through when %s', async (_, arrange) => {
    arrange();
    render(UpdateSection);
    await checkNow();
    await waitFor(() => expect(screen.getByRole('status').textContent?.trim()).toBe(UNANSWERED));
    expect(appState.updateCheckedAt).toBe(0);
  });
});
