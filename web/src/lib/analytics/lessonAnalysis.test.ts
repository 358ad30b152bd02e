import { describe, expect, it } from 'vitest';
import { finished, hello, play } from '../classroom/lessonFixtures';
import { resultsCsv } from '../classroom/lessonResults';
import { lessonForAnalysis, shownPupils } from '../classroom/teacherLesson';
import type { Obs } from '../engine/roundItems';
import { itemTallies, pupilTallies } from './lessonAnalysis';

function obs(who: string, itemKey: string, solved: boolean, firstTry = solved): Obs {
  return { who, itemKey, at: 1, source: 'classroom', taskVersion: 1, firstTry, solved, attempts: firstTry ? 1 : 2, durationMs: 100 };
}

const counts = ({ label, first, retry, wrong }: { label: string; first: number; retry: number; wrong: number }) => [label, first, retry, wrong];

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
    expect(pupilTallies(members, OBS).map(counts)).toEqual([
      ['Boris', 0, 0, 2],
      ['Anna', 1, 0, 1],
      ['s9', 1, 0, 0],
    ]);
  });

  it('puts the most often missed task first, then the one most often right only at the second try', () => {
    const retried = [...OBS, obs('s3', 'scitanie-do-20/c', true, false)];
    expect(itemTallies(retried).map(counts)).toEqual([
      ['Sčítanie do 20 · b', 0, 0, 2],
      ['Sčítanie do 20 · a', 2, 0, 1],
      ['Sčítanie do 20 · c', 0, 1, 0],
    ]);
  });

  it('counts a pupil the way the results table does', () => {
    const item = (taskId: string, firstTry: boolean, solved: boolean) => ({
      taskId,
      taskVersion: 1,
      firstTry,
      solved,
      attempts: firstTry ? 1 : 2,
      durationMs: 900,
    });
    const items = [item('a', true, true), item('b', true, true), item('c', false, true), item('d', false, false)];
    const lesson = play([
      hello('s1', 'Anna'),
      finished('s1', { exerciseKey: 'scitanie-do-20', tasks: 4, first: 2, retry: 1, wrong: 1, percent: 63, items }),
    ]);
    const row = resultsCsv(lesson, 'Sčítanie do 20').split('\r\n')[1].split(';');
    expect(row.slice(4, 7)).toEqual(['2', '1', '1']);
    const { members, obs: answers } = lessonForAnalysis(shownPupils(lesson));
    expect(pupilTallies(members, answers).map(counts)).toEqual([['Anna', 2, 1, 1]]);
  });
});
