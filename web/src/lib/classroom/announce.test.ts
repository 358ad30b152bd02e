import { afterEach, describe, expect, test, vi } from 'vitest';
import { announceRoom, cleanRoomName, makeAnnounceInfo, randomTeacherNick } from './announce';

describe('cleanRoomName', () => {
  test.each([
    ['  4.B  ', '4.B'],
    [' \t4.\u0007B\n', '4.B'],
    // Trimming first: the blank behind a removed control character stays, as on the host.
    ['\u0085 4.B', '4.B'],
    ['4.B\u0001 ', '4.B'],
    ['\u0001 4.B', ' 4.B'],
    ['\u00a0\u30004.B\u2003', '4.B'],
    ['Trieda\u009f\u007f 1', 'Trieda 1'],
    ['abcdefghijklmnopqrstuvwxy', 'abcdefghijklmnopqrst'],
    ['😀'.repeat(21), '😀'.repeat(20)],
    ['', ''],
  ])('%j → %j', (typed, clean) => {
    expect(cleanRoomName(typed)).toBe(clean);
  });
});

describe('makeAnnounceInfo', () => {
  test('cleans the name and keeps only the two nickname indices', () => {
    expect(makeAnnounceInfo('  3.A\t', { adjective: 2, animal: 5, number: 4 }, 'R2M0-22G0')).toStrictEqual({
      name: '3.A',
      teacherNick: { adjective: 2, animal: 5 },
      code: 'R2M0-22G0',
    });
  });

  test('a profane class name is announced as the empty name', () => {
    expect(makeAnnounceInfo('Kurva trieda', null, 'R2M0-22G0').name).toBe('');
  });

  test.each([null, undefined, { adjective: 36, animal: 0 }, { adjective: 0, animal: 42 }, { adjective: -1, animal: 0 }])(
    'nickname %j is announced as none',
    (nick) => {
      expect(makeAnnounceInfo('3.A', nick, 'R2M0-22G0').teacherNick).toBeNull();
    },
  );
});

describe('announceRoom', () => {
  afterEach(() => {
    delete (globalThis as Record<string, unknown>).__LUMOR_HOST__;
  });

  const info = { name: '3.A', teacherNick: null, code: 'R2M0-22G0' };

  test('invokes classroom_announce with the info', async () => {
    const invoke = vi.fn().mockResolvedValue(null);
    (globalThis as Record<string, unknown>).__LUMOR_HOST__ = { invoke, listen: vi.fn() };
    await expect(announceRoom(info)).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith('classroom_announce', { info });
  });

  test('rejects with the host’s error text', async () => {
    const invoke = vi.fn().mockRejectedValue('Učebňa nebeží.');
    (globalThis as Record<string, unknown>).__LUMOR_HOST__ = { invoke, listen: vi.fn() };
    await expect(announceRoom(info)).rejects.toBe('Učebňa nebeží.');
  });
});

test('randomTeacherNick keeps both ends of the random range inside the word lists', () => {
  expect(randomTeacherNick(() => 0)).toEqual({ adjective: 0, animal: 0 });
  expect(randomTeacherNick(() => 0.999999)).toEqual({ adjective: 35, animal: 41 });
  expect(randomTeacherNick(() => 1)).toEqual({ adjective: 0, animal: 0 });
  expect(randomTeacherNick(() => 0.5)).toEqual({ adjective: 18, animal: 21 });
});
