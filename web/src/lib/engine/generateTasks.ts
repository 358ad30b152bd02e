import type { Exercise } from './catalogue';
import { GENERATORS } from './kinds';
import { createRng } from './rng';
import type { Task } from './task';
import type { Tier } from './tiers';

// Draws per task before a repeat is accepted (small exercises have few distinct tasks).
const FRESH_TRIES = 12;

/** `count` tasks of the exercise at the tier; the same arguments give the same list. */
export function generateTasks(exercise: Exercise, count: number, seed: number, tier: Tier): Task[] {
  const rng = createRng(seed);
  const generate = GENERATORS[exercise.kind];
  const seen = new Set<string>();
  const tasks: Task[] = [];
  while (tasks.length < count) {
    let task = generate(rng, exercise.params, tier);
    for (let tries = 1; seen.has(task.id) && tries < FRESH_TRIES; tries++) task = generate(rng, exercise.params, tier);
    seen.add(task.id);
    tasks.push(task);
  }
  return tasks;
}
