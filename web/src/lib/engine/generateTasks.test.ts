import { describe, expect, it } from 'vitest';
import { AGE_GROUPS } from './ageGroups';
import { findExercise, playableForAge } from './catalogue';
import { generateTasks } from './generateTasks';
import { cleanRoundItems } from './roundItems';
import { checkTask } from './task';

const everyExercise = [...new Map(AGE_GROUPS.flatMap(playableForAge).map((e) => [e.key, e])).values()];

describe('catalogue', () => {
  it('offers a few exercises for every age group, with kebab-case keys', () => {
    for (const group of AGE_GROUPS) expect(playableForAge(group).length).toBeGreaterThanOrEqual(2);
    for (const exercise of everyExercise) {
      expect(exercise.key).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
      expect(findExercise(exercise.key)).toBe(exercise);
      expect(exercise.tiers[0]).toBe('core');
    }
    expect(findExercise('nic-take')).toBeUndefined();
  });
});

describe.each(everyExercise.flatMap((e) => e.tiers.map((tier) => [e.key, tier] as const)))('%s at %s', (key, tier) => {
  const exercise = findExercise(key)!;

  it('gives the same tasks for the same seed and other tasks for another', () => {
    const tasks = generateTasks(exercise, 12, 987654321, tier);
    expect(generateTasks(exercise, 12, 987654321, tier)).toEqual(tasks);
    expect(generateTasks(exercise, 12, 123, tier)).not.toEqual(tasks);
    expect(tasks).toHaveLength(12);
  });

  it('makes tasks that its own answer solves and whose ids fit a round item', () => {
    for (const task of generateTasks(exercise, 20, 7, tier)) {
      const right = task.type === 'choice' ? { kind: 'option' as const, value: task.answer } : { kind: 'number' as const, value: Number(task.answer) };
      expect(checkTask(task, right)).toEqual({ correct: true, score: 1 });
      if (task.type === 'choice') {
        expect(new Set(task.options!.map((o) => o.value)).size).toBe(task.options!.length);
      } else {
        expect(Number.isInteger(Number(task.answer))).toBe(true);
      }
      const item = { taskId: task.id, taskVersion: task.version, firstTry: true, solved: true, attempts: 1, durationMs: 1 };
      expect(cleanRoundItems([item])).toEqual([item]);
    }
  });
});

describe('checkTask', () => {
  const [numberTask] = generateTasks(findExercise('scitanie-do-20')!, 1, 1, 'core');
  const [choiceTask] = generateTasks(findExercise('prve-pismeno')!, 1, 1, 'core');

  it.each([
    ['a wrong number', numberTask, { kind: 'number', value: Number(numberTask.answer) + 1 }, { correct: false, score: 0 }],
    ['an option for a number task', numberTask, { kind: 'option', value: numberTask.answer }, { correct: false, score: 0, reason: 'response-mismatch' }],
    ['a number for a choice task', choiceTask, { kind: 'number', value: 1 }, { correct: false, score: 0, reason: 'response-mismatch' }],
    ['a task whose answer is no option', { ...choiceTask, answer: '?' }, { kind: 'option', value: '?' }, { correct: false, score: 0, reason: 'task-invalid' }],
    ['a number task without an answer', { ...numberTask, answer: '' }, { kind: 'number', value: 0 }, { correct: false, score: 0, reason: 'task-invalid' }],
  ] as const)('refuses %s', (_, task, response, verdict) => {
    expect(checkTask(task, response)).toEqual(verdict);
  });
});
