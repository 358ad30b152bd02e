// Which tiers a teacher may give with an assignment.
import { findExercise } from '../engine/catalogue';
import type { TierOrChoice } from '../engine/tiers';

// Tiers are written for the school years only.
const TIERED_AGE_GROUPS: ReadonlySet<string> = new Set(['cyklus1', 'cyklus2', 'cyklus3']);
const ALL_CHOICES: readonly TierOrChoice[] = ['core', 'extended', 'challenge', 'choice'];

export function tiersForAssignment(exerciseKey: string, ageGroup: string): TierOrChoice[] {
  if (exerciseKey.startsWith('test:') || !TIERED_AGE_GROUPS.has(ageGroup)) return [];
  const exercise = findExercise(exerciseKey);
  if (!exercise || exercise.tiers.length < 2) return [];
  return [...ALL_CHOICES];
}
