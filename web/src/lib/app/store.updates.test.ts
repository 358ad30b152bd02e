import { flushSync } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installDesktopHost, installMobileNotifications, installWebNotifications, removeHosts } from '../platform/fakeHosts';
import { memoryBackend, type StorageBackend } from './storage';
import { AppState } from './store.svelte';
import { PROFILE, round } from './testFixtures';

const REMINDER = { enabled: true, time: '17:00', days: [1, 2, 3, 4, 5], skipIfPracticed: true };
// 18 January 2027 is a Monday.
const MONDAY_17_05 = new Date(2027, 0, 18, 17, 5);
const INSTALL_INFO = { perMachine: false, canElevate: false, updatesDisabled: false };

async function backendWith(entries: Record<string, unknown>): Promise<StorageBackend> {
  const backend = memoryBackend();
  await backend.put('profiles', PROFILE);
  for (const [key, value] of Object.entries(entries)) await backend.put('meta', value, key);
  return backend;
}

async function started(backend: StorageBackend): Promise<AppState> {
  const state = new AppState();
  await state.init({ backend, notice: null });
  return state;
}

function desktopHost(info: object = INSTALL_INFO) {
  return installDesktopHost((cmd) => (cmd === 'install_info' ? info : null));
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeHosts();
});

describe('practice reminders in the store', () => {
  it('ticks every minute on the desktop and shows one reminder a day', async () => {
    vi.useFakeTimers({ now: MONDAY_17_05, toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    desktopHost();
    const { shown } = installWebNotifications('granted');
    const backend = await backendWith({ parent: { reminder: REMINDER } });
    const state = await started(backend);
    expect(state.reminder).toEqual(REMINDER);
    expect(state.reminderTimer).toBeDefined();

    await vi.advanceTimersByTimeAsync(60_000);
    await vi.waitFor(async () => expect(await backend.get('meta', 'reminder:lastDay')).toBe('2027-01-18'));
    expect(shown.map((n) => n.title)).toEqual(['Lumor']);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(shown.map((n) => n.title)).toEqual(['Lumor']);
  });

  it('settles the day without a reminder when every child has practised, and not at all when too late', async () => {
    desktopHost();
    const { shown } = installWebNotifications('granted');
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    const backend = await backendWith({ parent: { reminder: REMINDER } });
    const state = await started(backend);
    await state.reminderTick(new Date(2027, 0, 18, 17, 20));
    expect(await backend.get('meta', 'reminder:lastDay')).toBeUndefined();

    await state.repo!.appendRound(round('R1', { occurredAt: new Date(2027, 0, 18, 9).toISOString() }));
    expect(await state.kidsToday(MONDAY_17_05)).toEqual([{ limitReached: false, practiced: true }]);
    await state.reminderTick(MONDAY_17_05);
    expect(await backend.get('meta', 'reminder:lastDay')).toBe('2027-01-18');
    expect(shown).toEqual([]);
  });

  it('plans the mobile system’s reminders at start, when hidden and after a change', async () => {
    const plugin = installMobileNotifications('granted');
    const backend = await backendWith({ parent: { reminder: { ...REMINDER, days: [1, 2, 3, 4, 5, 6, 7] } } });
    const state = await started(backend);
    await vi.waitFor(() => expect(plugin.schedule).toHaveBeenCalledTimes(1));
    expect(plugin.schedule.mock.calls[0]![0].notifications.length).toBeGreaterThanOrEqual(13);
    expect(state.reminderTimer).toBeUndefined();

    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.waitFor(() => expect(plugin.schedule).toHaveBeenCalledTimes(2));

    await state.setReminder({ ...REMINDER, enabled: false });
    expect(plugin.cancel).toHaveBeenCalledTimes(3);
    expect(plugin.schedule).toHaveBeenCalledTimes(2);
    expect(((await backend.get('meta', 'parent')) as { reminder: unknown }).reminder).toEqual({ ...REMINDER, enabled: false });
  });
});

describe('updater flow in the store', () => {
  it.each([
    ['this version', '0.6.1', true, '0.6.1'],
    ['an older version', '0.6.0', false, undefined],
  ])('remembers a failed install of %s only', async (_name, stored, confirm, kept) => {
    const backend = await backendWith({ 'update:installFailed': stored, 'update:prefs': { check: true, installOnClose: false } });
    const state = await started(backend);
    expect(state.updateNeedsConfirm).toBe(confirm);
    expect(state.updatePrefs).toEqual({ check: true, installOnClose: false });
    expect(await backend.get('meta', 'update:installFailed')).toBe(kept);
  });

  it('keeps the host’s install on close armed only while a ready update waits and the child is free', async () => {
    const host = desktopHost();
    const state = await started(await backendWith({}));
    const armed = () => host.calls.filter((c) => c.cmd === 'update_install_on_close').map((c) => (c.args as { on: boolean }).on);
    const step = async (change: () => void, expected: boolean[]) => {
      change();
      flushSync();
      await vi.waitFor(() => expect(armed()).toEqual(expected));
    };
    await step(() => {}, [false]);
    await step(() => (state.updateBg = 'ready'), [false, true]);
    await step(() => (state.exerciseKey = 'scitanie-do-20'), [false, true, false]);
    await step(() => (state.exerciseKey = null), [false, true, false, true]);
    await step(() => (state.updatePrefs = { check: true, installOnClose: false }), [false, true, false, true, false]);
  });

  it('on the host’s close event remembers a failed install and closes the window', async () => {
    const host = desktopHost();
    const backend = await backendWith({});
    const state = await started(backend);
    state.updateBg = 'ready';
    host.emit('update-install-on-close', null);
    await vi.waitFor(() => expect(host.log).toContain('update_close_now'));
    expect(await backend.get('meta', 'update:installFailed')).toBe('0.6.1');
  });

  it('closes at once, remembering nothing, while the child is busy', async () => {
    const host = desktopHost();
    const backend = await backendWith({});
    const state = await started(backend);
    state.updateBg = 'ready';
    state.inClass = true;
    await state.installOnClose();
    expect(host.log).toContain('update_close_now');
    expect(await backend.get('meta', 'update:installFailed')).toBeUndefined();
  });

  it('puts a newer version into the adult inbox once checked', async () => {
    const fetchMock = vi.fn(async () => Response.json({ version: '0.7.0', notes: ['Nové mapy.'] }));
    vi.stubGlobal('fetch', fetchMock);
    const state = await started(await backendWith({}));
    await vi.waitFor(() => expect(state.inbox.map((item) => item.id)).toEqual(['update:0.7.0']));
    expect(state.inbox[0]).toMatchObject({ title: 'Je nová verzia 0.7.0', text: 'Nové mapy.' });
    expect(state.updateOffer).toMatchObject({ kind: 'available', action: 'reload' });
    expect(fetchMock).toHaveBeenCalledTimes(1);

    await state.checkUpdateNow();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(state.updateCheckedAt).toBeGreaterThan(0);
  });

  it('neither fetches nor announces while a machine policy manages updates', async () => {
    const fetchMock = vi.fn(async () => Response.json({ version: '0.7.0', windows: null }));
    vi.stubGlobal('fetch', fetchMock);
    desktopHost({ ...INSTALL_INFO, updatesDisabled: true });
    const state = await started(await backendWith({ 'update:info': { version: '0.9.0', notes: [], windows: null } }));
    await vi.waitFor(() => expect(state.updateManaged).toBe(true));
    expect(state.updateOffer).toEqual({ kind: 'none' });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('stores new preferences and looks again only when both are on', async () => {
    const fetchMock = vi.fn(async () => Response.json({ version: '0.6.1' }));
    vi.stubGlobal('fetch', fetchMock);
    const backend = await backendWith({});
    const state = await started(backend);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    await state.setUpdatePrefs({ check: false, installOnClose: true });
    expect(await backend.get('meta', 'update:prefs')).toEqual({ check: false, installOnClose: true });
    expect(state.updatePrefs).toEqual({ check: false, installOnClose: true });
    expect(state.updateCheckedAt).toBeGreaterThan(0);
    await backend.delete('meta', 'update:lastCheck');
    await state.setUpdatePrefs({ check: true, installOnClose: true });
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});
