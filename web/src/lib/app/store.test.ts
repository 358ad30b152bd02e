import { describe, expect, it, vi } from 'vitest';
import { nicknameText } from './nicknames';
import { isPlaceholderName } from './profiles';
import { AppState } from './store.svelte';
import { MEMORY_NOTICE, memoryBackend, type StorageBackend } from './storage';
import { isUlid } from './ulid';

async function started(backend: StorageBackend = memoryBackend()): Promise<AppState> {
  const state = new AppState();
  await state.init({ backend, notice: null });
  return state;
}

describe('AppState.init', () => {
  it('makes a placeholder child and a device id on first start, and keeps both afterwards', async () => {
    const backend = memoryBackend();
    const first = await started(backend);
    expect(first.ready).toBe(true);
    expect(first.profiles).toHaveLength(1);
    const child = first.profile!;
    expect(child).toMatchObject({ name: 'Dieťa', ageGroup: 'cyklus1', settings: {} });
    expect(isPlaceholderName(child.name)).toBe(true);
    expect(() => nicknameText(child.nickname)).not.toThrow();
    expect(isUlid(first.deviceId)).toBe(true);
    expect(await backend.get('meta', 'device:id')).toBe(first.deviceId);

    const again = await started(backend);
    expect(again.deviceId).toBe(first.deviceId);
    expect(again.profiles).toEqual([child]);
  });

  it('brings back the open child\'s class membership that an earlier start stored', async () => {
    const backend = memoryBackend();
    const first = await started(backend);
    const membership = { code: 'ABCDEF', className: '2.A' };
    await first.repo!.rawStore.put('meta', `device:classMembership:${first.profile!.id}`, { membership, token: 'T'.repeat(20) });

    const again = await started(backend);
    await vi.waitFor(() => expect(again.membership).toEqual(membership));
  });

  it('shows the first screen while the updater still waits for its settings', async () => {
    const backend = memoryBackend();
    const slowUpdater: StorageBackend = {
      ...backend,
      get: (store, key) => (key === 'update:prefs' ? new Promise(() => {}) : backend.get(store, key)),
    };
    const state = new AppState();
    void state.init({ backend: slowUpdater, notice: null });
    await vi.waitFor(() => expect(state.ready).toBe(true));
    expect(state.profile?.name).toBe('Dieťa');
  });

  it('goes on in memory, with the notice, when the database cannot be read', async () => {
    const broken: StorageBackend = { ...memoryBackend(), get: () => Promise.reject(new Error('disk')) };
    const state = await started(broken);
    expect(state.storageNotice).toBe(MEMORY_NOTICE);
    expect(state.repo?.backend.persistent).toBe(false);
    expect(state.profile?.name).toBe('Dieťa');
  });
});

describe('AppState methods', () => {
  it('counts usage events only while the parent allows it', async () => {
    const backend = memoryBackend();
    const state = await started(backend);
    state.track('feature:classroom-host');
    await state.setParentSettings({ usageStats: true });
    state.track('feature:classroom-host');
    state.track('feature:classroom-host');
    state.track('feature:contest');
    state.track('Not An Event!');
    await vi.waitFor(async () =>
      expect(await backend.get('meta', 'usage:counts')).toEqual({ 'feature:classroom-host': 2, 'feature:contest': 1 }),
    );
    await state.setParentSettings({ usageStats: false });
    state.track('feature:contest');
    await state.addInbox([]); // runs after any pending count
    expect(await backend.get('meta', 'usage:counts')).toEqual({ 'feature:classroom-host': 2, 'feature:contest': 1 });
  });

  it('saves a profile and reloads the open one', async () => {
    const state = await started();
    await state.saveProfile({ ...state.profile!, name: 'Zuzka', ageGroup: 'cyklus2' });
    expect(state.profile).toMatchObject({ name: 'Zuzka', ageGroup: 'cyklus2' });
    expect(state.profiles).toHaveLength(1);
  });

  it('lays a live lesson\'s class settings over the child\'s own while the lesson runs', async () => {
    const state = await started();
    await state.saveProfile({ ...state.profile!, settings: { timer: 15, dailyLimit: 20 } });
    state.classroomLayer = { classId: 'c1', settings: { timer: 30 } };
    expect(state.settings).toEqual({ timer: 30, dailyLimit: 20 });
    state.classroomLayer = null;
    expect(state.settings).toEqual({ timer: 15, dailyLimit: 20 });
  });

  it('adds inbox entries, newest first, a repeated id replacing the older entry', async () => {
    const backend = memoryBackend();
    const state = await started(backend);
    await state.addInbox([{ id: 'update:0.7.0', title: 'Nová verzia', text: 'a', at: 1 }]);
    await state.addInbox([{ id: 'x', title: 'Iná', text: 'b', at: 3 }, { id: 'update:0.7.0', title: 'Nová verzia', text: 'c', at: 2 }, { bad: true }]);
    expect(state.inbox.map((i) => [i.id, i.text])).toEqual([['x', 'b'], ['update:0.7.0', 'c']]);
    expect((await started(backend)).inbox).toEqual(state.inbox);
  });
});
