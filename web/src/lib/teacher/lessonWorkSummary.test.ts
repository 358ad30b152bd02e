import { describe, expect, it } from 'vitest';
import type { StudentStatus } from '../classroom/lesson';
import { lessonWorkSummary } from './lessonWorkSummary';

const pupils = (...statuses: StudentStatus[]) => statuses.map((status) => ({ status }));

describe('lessonWorkSummary', () => {
  it.each([
    [[], []],
    [['offline', 'offline'], []],
    [
      ['waiting', 'idle', 'done', 'working', 'help', 'offline', 'done'],
      [
        { state: 'done', count: 2 },
        { state: 'working', count: 1 },
        { state: 'help', count: 2 },
        { state: 'none', count: 1 },
      ],
    ],
    [['waiting', 'working'], [{ state: 'working', count: 1 }, { state: 'none', count: 1 }]],
  ] as [StudentStatus[], unknown[]][])('%j → %j', (statuses, summary) => {
    expect(lessonWorkSummary(pupils(...statuses))).toEqual(summary);
  });
});
