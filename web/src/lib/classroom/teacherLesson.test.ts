import { describe, expect, it } from 'vitest';
import { nicknameText } from '../app/nicknames';
import { emptyLesson, type LessonStudent } from './lesson';
import type { FinishedMessage } from './lessonMessages';
import { assignableGroups, lessonForAnalysis, minutesLeft, resultsFileName, shownPupils, solvedTasks } from './teacherLesson';

function student(id: string, name: string, result: Partial<FinishedMessage> | null = null): LessonStudent {
  return {
    id, name, nickname: { adjective: 1, animal: 2, ...(id === 's3' ? { number: 2 } : {}) }, status: 'done', exerciseKey: 'scitanie-do-20',
    done: 10, total: 10, first: 8, lastSeen: 5000,
    result: result && { t: 'finished', exerciseKey: 'scitanie-do-20', tasks: 10, first: 8, retry: 1, wrong: 1, percent: 85, grade: 2, durationMs: 1, ...result },
    help: false,
  };
}

describe('teacher lesson derivations', () => {
  it.each([
    ['', '2027-05-05T10:00:00Z', 'vysledky-trieda-2027-05-05.csv'],
    ['  ', '2027-05-05T23:30:00Z', 'vysledky-trieda-2027-05-05.csv'],
    ['2.A', '2027-01-09T00:10:00+01:00', 'vysledky-2.A-2027-01-08.csv'],
  ])('names the CSV of class %j at %s %s', (className, time, name) => {
    expect(resultsFileName(className, new Date(time))).toBe(name);
  });

  it.each([
    [null, 0, null],
    [600_000, 0, 10],
    [600_000, 1, 10],
    [600_000, 540_001, 1],
    [600_000, 700_000, 0],
  ])('minutes left until %s at %s: %s', (endsAt, now, left) => {
    expect(minutesLeft(endsAt, now)).toBe(left);
  });

  it('tells apart pupils of the same name and sorts them the Slovak way', () => {
    const lesson = { ...emptyLesson(), students: [student('s1', 'Šimon'), student('s2', 'Anna'), student('s3', 'anna'), student('s4', 'Cyril')] };
    const words = nicknameText({ adjective: 1, animal: 2 });
    expect(shownPupils(lesson).map(({ name }) => name)).toEqual([`anna (${words} 2)`, `Anna (${words})`, 'Cyril', 'Šimon']);
  });

  it('sums solved tasks and builds observations only from results with items', () => {
    const item = { taskId: 't1', taskVersion: 1, firstTry: false, solved: true, attempts: 2, durationMs: 400 };
    const pupils = [student('s1', 'Anna', { items: [item], tier: 'challenge' }), student('s2', 'Boris', { items: [] }), student('s3', 'Cyril')];
    expect(solvedTasks({ ...emptyLesson(), students: pupils })).toBe(18);
    const analysis = lessonForAnalysis(pupils);
    expect(analysis.members).toEqual([
      { id: 's1', name: 'Anna' },
      { id: 's2', name: 'Boris' },
      { id: 's3', name: 'Cyril' },
    ]);
    expect(analysis.obs).toEqual([expect.objectContaining({ who: 's1', itemKey: 'scitanie-do-20:challenge/t1', at: 5000 })]);
  });

  it('offers exercises without a screen of their own, grouped by subject', () => {
    const groups = assignableGroups('cyklus1');
    expect(groups.map(({ subject }) => subject)).toEqual(['slovencina', 'matematika']);
    expect(groups.flatMap(({ items }) => items).every(({ kind }) => !['memory', 'reading'].includes(kind))).toBe(true);
  });
});
