import { describe, expect, it } from 'vitest';
import { emptyLesson } from './lesson';
import { readTeacherNick, recentLesson, RESTORE_WITHIN_MS } from './savedLesson';

const NOW = 50_000_000;

describe('recentLesson', () => {
  const cls = emptyLesson();

  it.each([
    ['at the limit', NOW - RESTORE_WITHIN_MS, true],
    ['a minute past it', NOW - RESTORE_WITHIN_MS - 60_000, false],
    ['just saved', NOW, true],
  ])('a lesson saved %s is restored: %s', (_when, savedAt, restored) => {
    expect(recentLesson({ savedAt, cls, className: '2.A' }, NOW) !== null).toBe(restored);
  });

  it.each([[null], ['x'], [{ savedAt: 'now', cls }], [{ savedAt: NOW, cls: { students: 'none' } }], [{ savedAt: NaN, cls }]])(
    'refuses %j',
    (value) => {
      expect(recentLesson(value, NOW)).toBeNull();
    },
  );

  it('reads a missing class name as empty', () => {
    expect(recentLesson({ savedAt: NOW, cls }, NOW)?.className).toBe('');
  });
});

describe('readTeacherNick', () => {
  it.each([
    [{ adjective: 3, animal: 5 }, { adjective: 3, animal: 5 }],
    [{ adjective: 3, animal: 5, number: 4 }, { adjective: 3, animal: 5 }],
    [{ adjective: 99, animal: 5 }, null],
    [undefined, null],
  ])('%j → %j', (value, nick) => {
    expect(readTeacherNick(value)).toEqual(nick);
  });
});
