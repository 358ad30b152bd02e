import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { openDB } from 'idb';
import { beforeEach, describe, expect, it } from 'vitest';
import { Repository } from './repository';
import { DB_NAME, MEMORY_NOTICE, memoryBackend, openStorage, STORE_NAMES, type StorageBackend } from './storage';
import { PROFILE, round } from './testFixtures';

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

async function idbRepository(): Promise<Repository> {
  const { backend, notice } = await openStorage();
  expect(notice).toBeNull();
  expect(backend.persistent).toBe(true);
  return new Repository(backend);
}

describe.each([
  ['IndexedDB', idbRepository],
  ['memory', async () => new Repository(memoryBackend())],
])('Repository on %s', (_, make) => {
  it('appends rounds and never overwrites one', async () => {
    const repo = await make();
    await repo.appendRound(round('R1'));
    await expect(repo.appendRound(round('R1', { percent: 100, first: 10, retry: 0, wrong: 0 }))).rejects.toThrow();
    await repo.appendRound(round('R2', { tier: 'challenge' }));
    const stored = await repo.rounds(PROFILE.id);
    expect(stored.map((r) => [r.id, r.percent, r.tier])).toEqual([
      ['R1', 80, undefined],
      ['R2', 80, 'challenge'],
    ]);
  });

  it('accepts a contest round as a pupil reports it: a fractional percent, grade 0, an unfinished count', async () => {
    const repo = await make();
    await repo.appendRound(round('R1', { percent: 66.7, grade: 0, first: 5, retry: 1, wrong: 0, tasks: 10 }));
    expect((await repo.rounds()).map((r) => [r.percent, r.grade])).toEqual([[66.7, 0]]);
  });

  it('refuses a round that breaks its form', async () => {
    const repo = await make();
    await expect(repo.appendRound(round('R1', { wrong: 5 }))).rejects.toThrow('invalid round');
    await expect(repo.appendRound({ ...round('R2'), tier: 'core' } as never)).rejects.toThrow('invalid round');
    expect(await repo.rounds()).toEqual([]);
  });

  it('keeps meta values through get, put and delete', async () => {
    const repo = await make();
    const value = { savedAt: 5, cls: { pupils: [{ id: 's1' }] }, className: '2.A' };
    expect(await repo.rawStore.get('meta', 'classroom:last')).toBeUndefined();
    await repo.rawStore.put('meta', 'classroom:last', value);
    expect(await repo.rawStore.get('meta', 'classroom:last')).toEqual(value);
    await repo.rawStore.delete('meta', 'classroom:last');
    expect(await repo.rawStore.get('meta', 'classroom:last')).toBeUndefined();
  });

  it('reads parent settings with their defaults and stores them clean', async () => {
    const repo = await make();
    const reminder = { enabled: false, time: '17:00', days: [1, 2, 3, 4, 5], skipIfPracticed: true };
    expect(await repo.parentSettings()).toEqual({ usageStats: false, contestSync: false, reminder });
    await repo.saveParentSettings({ usageStats: true, contestSync: true, reminder: { enabled: true, days: [7, 7] }, extra: 1 } as never);
    const saved = { usageStats: true, contestSync: true, reminder: { ...reminder, enabled: true, days: [7] } };
    expect(await repo.parentSettings()).toEqual(saved);
    expect(await repo.rawStore.get('meta', 'parent')).toEqual(saved);
  });

  it('restores a snapshot in place of the family data and keeps the device entries', async () => {
    const repo = await make();
    await repo.saveProfile({ ...PROFILE, id: '01J0000000000000000000AAAA', name: 'Starý' });
    await repo.appendRound(round('OLD'));
    await repo.rawStore.put('meta', 'device:id', '01J000000000000000000DEVC1');
    await repo.rawStore.put('meta', 'adult:pin', { salt: 's', hash: 'h', iterations: 1 });
    await repo.rawStore.put('meta', 'lvl:x', 1);

    await repo.restore({ profiles: [PROFILE], rounds: [round('NEW')], meta: [['lvl:y', 2], ['device:id', 'FOREIGN']] });

    expect((await repo.profiles()).map((p) => p.name)).toEqual(['Miško']);
    expect((await repo.rounds()).map((r) => r.id)).toEqual(['NEW']);
    expect(await repo.rawStore.get('meta', 'lvl:x')).toBeUndefined();
    expect(await repo.rawStore.get('meta', 'lvl:y')).toBe(2);
    expect(await repo.rawStore.get('meta', 'device:id')).toBe('01J000000000000000000DEVC1');
    expect(await repo.rawStore.get('meta', 'adult:pin')).toEqual({ salt: 's', hash: 'h', iterations: 1 });
    expect((await repo.snapshot()).meta).toEqual([['lvl:y', 2]]);
  });
});

describe('openStorage', () => {
  it('creates every store of lumor version 2, and what it keeps outlives the connection', async () => {
    const repo = await idbRepository();
    await repo.saveProfile(PROFILE);
    const db = await openDB(DB_NAME);
    expect(db.version).toBe(2);
    expect([...db.objectStoreNames].sort()).toEqual([...STORE_NAMES].sort());
    db.close();
    expect(await (await idbRepository()).profiles()).toEqual([PROFILE]);
  });

  it('falls back to memory with its notice when IndexedDB is missing', async () => {
    globalThis.indexedDB = undefined as unknown as IDBFactory;
    const { backend, notice } = await openStorage();
    expect(notice).toBe(MEMORY_NOTICE);
    expect(backend.persistent).toBe(false);
    await backend.put('meta', 1, 'k');
    expect(await backend.get('meta', 'k')).toBe(1);
  });

  it('falls back to memory when an older connection in another tab blocks the upgrade', async () => {
    const old = await openDB(DB_NAME, 1); // never closes on versionchange
    const { backend, notice } = await openStorage();
    expect(notice).toBe(MEMORY_NOTICE);
    expect(backend.persistent).toBe(false);
    old.close();
  });

  it('falls back to memory when the open never answers', async () => {
    globalThis.indexedDB = { open: () => ({}) } as unknown as IDBFactory;
    const { notice } = await openStorage(20);
    expect(notice).toBe(MEMORY_NOTICE);
  });
});

describe('memory backend', () => {
  it('hands out copies, so changing a read value changes nothing stored', async () => {
    const backend: StorageBackend = memoryBackend();
    const value = { list: [1] };
    await backend.put('meta', value, 'k');
    value.list.push(2);
    const read = (await backend.get('meta', 'k')) as { list: number[] };
    read.list.push(3);
    expect(await backend.get('meta', 'k')).toEqual({ list: [1] });
  });
});
