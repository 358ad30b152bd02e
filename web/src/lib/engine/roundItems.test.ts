import { describe, expect, it } from 'vitest';
import { DECENCY_LIST } from '../app/profanityWords';
import { cleanRoundItems, obsFromLessonResults, roundEffort, type RoundItem } from './roundItems';

const item = (fields: Record<string, unknown> = {}) => ({
  taskId: 'math:add/3+4',
  taskVersion: 2,
  firstTry: false,
  solved: true,
  attempts: 2,
  durationMs: 5000,
  ...fields,
});

describe('cleanRoundItems', () => {
  it.each([
    ['taskId of 80 characters', { taskId: 'a'.repeat(80) }, true],
    ['taskId of 81 characters', { taskId: 'a'.repeat(81) }, false],
    ['empty taskId', { taskId: '' }, false],
    ['taskId with every allowed sign', { taskId: 'Ab9:_.-/<=>+čž' }, true],
    ['taskId with a blank', { taskId: 'a b' }, false],
    ['taskVersion 1000000', { taskVersion: 1_000_000 }, true],
    ['taskVersion 1000001', { taskVersion: 1_000_001 }, false],
    ['taskVersion -1', { taskVersion: -1 }, false],
    ['attempts 0', { attempts: 0 }, false],
    ['attempts 20', { attempts: 20 }, true],
    ['attempts 21', { attempts: 21 }, false],
    ['durationMs 3600000', { durationMs: 3_600_000 }, true],
    ['durationMs 3600001', { durationMs: 3_600_001 }, false],
    ['durationMs 1.5', { durationMs: 1.5 }, false],
    ['firstTry as text', { firstTry: 'true' }, false],
    ['solved missing', { solved: undefined }, false],
  ])('%s: kept %s', (_, fields, kept) => {
    expect(cleanRoundItems([item(fields)])).toHaveLength(kept ? 1 : 0);
  });

  it('is empty for anything but a list and skips entries that are not objects', () => {
    expect(cleanRoundItems({ 0: item() })).toEqual([]);
    expect(cleanRoundItems(null)).toEqual([]);
    expect(cleanRoundItems([null, 'x', [item()], item()])).toHaveLength(1);
  });

  it('reads only the first 100 entries', () => {
    const list = [...Array(99).fill(item()), item({ taskId: 'bad id' }), item({ taskId: 'late' })];
    expect(cleanRoundItems(list)).toHaveLength(99);
  });

  it('keeps only known fields, marks a first-try item solved and drops optional fields outside their form', () => {
    const [clean] = cleanRoundItems([
      item({ firstTry: true, solved: false, wrongOption: 'a/b', confidence: 'sure', why: 'lazy', extra: 1 }),
    ]);
    expect(clean).toEqual({ ...item(), firstTry: true, solved: true, confidence: 'sure' });
    const [kept] = cleanRoundItems([item({ wrongOption: 'x'.repeat(40), why: 'careless', confidence: 'guess' })]);
    expect(kept).toMatchObject({ wrongOption: 'x'.repeat(40), why: 'careless', confidence: 'guess' });
    expect(cleanRoundItems([item({ wrongOption: 'x'.repeat(41) })])[0].wrongOption).toBeUndefined();
  });

  it.each([
    ['  e\u0301\tjeden \n\u0007 dva  ', 'é jeden dva'],
    [`${'a'.repeat(39)} b`, 'a'.repeat(39)],
    ['   ', undefined],
    [42, undefined],
    [DECENCY_LIST.stems[0], undefined],
  ])('answerText %j becomes %j', (answerText, expected) => {
    expect(cleanRoundItems([item({ answerText })])[0].answerText).toBe(expected);
  });
});

describe('obsFromLessonResults', () => {
  it('gives one observation per item, keyed by exercise, tier (unless core) and task', () => {
    const items = cleanRoundItems([item(), item({ taskId: 't2', firstTry: true })]) as RoundItem[];
    const obs = obsFromLessonResults([
      { who: 's1', exerciseKey: 'math:add', items, at: 1000, tier: 'challenge' },
      { who: 's2', exerciseKey: 'math:add', items: items.slice(0, 1), at: 2000, tier: 'core' },
      { who: 's3', exerciseKey: 'sk:read', items: [], at: 3000 },
    ]);
    expect(obs.map((o) => [o.who, o.itemKey, o.at])).toEqual([
      ['s1', 'math:add:challenge/math:add/3+4', 1000],
      ['s1', 'math:add:challenge/t2', 1000],
      ['s2', 'math:add/math:add/3+4', 2000],
    ]);
    expect(obs[1]).toMatchObject({ source: 'classroom', firstTry: true, solved: true, attempts: 2, taskVersion: 2 });
  });
});

describe('roundEffort', () => {
  it.each([
    [10, true, 15],
    [10, false, 10],
    [3.7, true, 8],
    [-2, true, 5],
    [Number.NaN, false, 0],
  ])('%s tasks, completed %s: %s', (tasks, completed, effort) => {
    expect(roundEffort(tasks, completed)).toBe(effort);
  });
});
