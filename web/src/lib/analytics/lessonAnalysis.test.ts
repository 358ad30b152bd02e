import { describe, expect, it } from 'vitest';
import type { Obs } from '../engine/roundItems';
import { itemTallies, pupilTallies } from './lessonAnalysis';

function obs(who: string, itemKey: string, solved: boolean): Obs {
  return { who, itemKey, at: 1, source: 'classroom', taskVersion: 1, firstTry: solved, solved, attempts: 1, durationMs: 100 };
}

const OBS = [
  obs('s1', 'scitanie-do-20/a', true),
  obs('s1', 'scitanie-do-20:challenge/b', false),
  obs('s2', 'scitanie-do-20/a', false),
  obs('s2', 'scitanie-do-20:challenge/b', false),
  obs('s9', 'scitanie-do-20/a', true),
];

describe('lesson analysis tallies', () => {
  it('counts per pupil in the members order, skips pupils without answers and keeps strangers by id', () => {
    const members = [
      { id: 's2', name: 'Boris' },
      { id: 's3', name: 'Cyril' },
      { id: 's1', name: 'Anna' },
    ];
    expect(pupilTallies(members, OBS).map(({ label, right, wrong }) => [label, right, wrong])).toEqual([
      ['Boris', 0, 2],
      ['Anna', 1, 1],
      ['s9', 1, 0],
    ]);
  });

  it('puts the most often missed task first, named by its exercise title', () => {
    expect(itemTallies(OBS).map(({ label, right, wrong }) => [label, right, wrong])).toEqual([
      ['Sčítanie do 20 · b', 0, 2],
      ['Sčítanie do 20 · a', 2, 1],
    ]);
  });
});
