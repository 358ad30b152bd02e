import { describe, expect, it } from 'vitest';
import { TASK_TIMERS, taskTimerChoices, taskTimerFor, timerLabel } from './taskTimers';

describe('task timers', () => {
  it('offers 0, 30, 15 except to the youngest', () => {
    expect(TASK_TIMERS).toEqual([0, 30, 15]);
    expect(taskTimerChoices('cyklus1')).toEqual([0, 30, 15]);
    expect(taskTimerChoices('najmensi')).toEqual([]);
  });

  it.each([
    [30, 'cyklus2', 30],
    [15, 'predskolaci', 15],
    [20, 'cyklus2', 0],
    [30, 'najmensi', 0],
    [Number.NaN, 'cyklus1', 0],
  ])('taskTimerFor(%s, %s) is %s', (seconds, ageGroup, expected) => {
    expect(taskTimerFor(seconds, ageGroup)).toBe(expected);
  });

  it.each([
    [15, '⏱ 15 s'],
    [0, ''],
    [-5, ''],
  ])('timerLabel(%s) is %j', (seconds, label) => {
    expect(timerLabel(seconds)).toBe(label);
  });
});
