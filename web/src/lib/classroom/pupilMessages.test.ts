import { describe, expect, it } from 'vitest';
import type { RoundResult } from '../engine/round';
import type { RoundItem } from '../engine/roundItems';
import { parsePupilMessage } from './lessonMessages';
import { finishedMessage, MAX_PUPIL_TEXT_BYTES, utf8Length } from './pupilMessages';

const PROFILE = '01J0000000000000000000PRF1';
const ROUND = '01J0000000000000000000RND1';

function item(n: number, answerText?: string): RoundItem {
  const base: RoundItem = { taskId: `t${n}`, taskVersion: 1, firstTry: true, solved: true, attempts: 1, durationMs: 900 };
  return answerText ? { ...base, answerText } : base;
}

function result(change: Partial<RoundResult> = {}): RoundResult {
  return {
    tasks: 2,
    first: 1,
    retry: 1,
    wrong: 0,
    percent: 75,
    grade: 2,
    durationMs: 5000,
    roundId: ROUND,
    items: [item(1), item(2)],
    tier: 'core',
    ...change,
  };
}

describe('finishedMessage', () => {
  it('lists the keys in the reader’s order, items only when given, tier only beyond core', () => {
    const keys = (r: RoundResult) => Object.keys(finishedMessage('mat:x', r, PROFILE, 9));
    const head = ['t', 'exerciseKey', 'tasks', 'first', 'retry', 'wrong', 'percent', 'grade', 'durationMs', 'roundId', 'profileId', 'seed'];
    expect(keys(result())).toEqual([...head, 'items']);
    expect(keys(result({ items: [], tier: 'challenge' }))).toEqual([...head, 'tier']);
    const text = JSON.stringify(finishedMessage('mat:x', result({ tier: 'extended' }), PROFILE, 9));
    expect(parsePupilMessage(text)).toMatchObject({ t: 'finished', roundId: ROUND, profileId: PROFILE, seed: 9, tier: 'extended' });
  });

  it('cuts items from the end so the text stays within the host’s limit', () => {
    const long = 'ž'.repeat(200);
    const items = Array.from({ length: 100 }, (_, n) => item(n, long));
    const message = finishedMessage('mat:x', result({ tasks: 100, items }), PROFILE, 9);
    const size = utf8Length(JSON.stringify(message));
    expect(size).toBeLessThanOrEqual(MAX_PUPIL_TEXT_BYTES);
    expect(message.items?.length).toBeGreaterThan(10);
    expect(message.items?.length).toBeLessThan(100);
    expect(message.items?.[0].taskId).toBe('t0');
  });
});
