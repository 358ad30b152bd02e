import type { Exercise, SubjectId } from '../engine/catalogue';

export interface ExerciseGroup {
  subject: SubjectId;
  items: Exercise[];
}

function folded(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase('sk').trim();
}

/** The exercises whose title holds the query (case and accents ignored), grouped by subject in order of first appearance. */
export function searchExercises(exercises: readonly Exercise[], query: string): ExerciseGroup[] {
  const wanted = folded(query);
  const groups = new Map<SubjectId, Exercise[]>();
  for (const exercise of exercises) {
    if (wanted && !folded(exercise.title).includes(wanted)) continue;
    const items = groups.get(exercise.subject);
    if (items) items.push(exercise);
    else groups.set(exercise.subject, [exercise]);
  }
  return [...groups].map(([subject, items]) => ({ subject, items }));
}
