// What the teacher's lesson screen derives from the lesson and its form.
import { disambiguateNames } from '../app/names';
import { searchExercises, type ExerciseGroup } from '../app/searchExercises';
import type { AgeGroup } from '../engine/ageGroups';
import { kindHasOwnScreen, playableForAge } from '../engine/catalogue';
import { obsFromLessonResults, type Obs } from '../engine/roundItems';
import type { TierOrChoice } from '../engine/tiers';
import { tiersForAssignment } from '../online/assignmentTiers';
import type { Lesson, LessonStudent, StudentStatus } from './lesson';

export const STATUS_LABELS: Record<StudentStatus, string> = {
  waiting: 'čaká',
  working: 'pracuje',
  help: 'potrebuje pomoc',
  idle: 'nečinný',
  done: 'hotovo',
  offline: 'odpojený',
};

const SLOVAK = new Intl.Collator('sk');
const MINUTE_MS = 60_000;

/** Every pupil under a name that tells them apart, sorted by that name. */
export function shownPupils(lesson: Lesson): LessonStudent[] {
  return disambiguateNames(lesson.students).sort((a, b) => SLOVAK.compare(a.name, b.name));
}

/** Exercises a live lesson can give to the age group, grouped by subject. */
export function assignableGroups(ageGroup: AgeGroup): ExerciseGroup[] {
  return searchExercises(
    playableForAge(ageGroup).filter((exercise) => !kindHasOwnScreen(exercise.kind)),
    '',
  );
}

/** In a contest everyone plays the same tier, so the pupils' own choice is not offered. */
export function assignTierChoices(exerciseKey: string, ageGroup: string, contest: boolean): TierOrChoice[] {
  const choices = tiersForAssignment(exerciseKey, ageGroup);
  return contest ? choices.filter((tier) => tier !== 'choice') : choices;
}

export function minutesLeft(endsAt: number | null, now: number): number | null {
  return endsAt === null ? null : Math.max(0, Math.ceil((endsAt - now) / MINUTE_MS));
}

/** Tasks the whole class solved, at the first or second try. */
export function solvedTasks(lesson: Lesson): number {
  return lesson.students.reduce((sum, { result }) => sum + (result ? result.first + result.retry : 0), 0);
}

export interface LessonForAnalysis {
  members: { id: string; name: string }[];
  obs: Obs[];
}

export function lessonForAnalysis(pupils: readonly LessonStudent[]): LessonForAnalysis {
  return {
    members: pupils.map(({ id, name }) => ({ id, name })),
    obs: obsFromLessonResults(
      pupils.flatMap(({ id, lastSeen, result }) =>
        result?.items?.length
          ? [{ who: id, exerciseKey: result.exerciseKey, items: result.items, at: lastSeen, ...(result.tier ? { tier: result.tier } : {}) }]
          : [],
      ),
    ),
  };
}

/** "vysledky-<class>-<UTC date>.csv"; the host makes the name safe for the disk. */
export function resultsFileName(className: string, now: Date): string {
  return `vysledky-${className.trim() || 'trieda'}-${now.toISOString().slice(0, 10)}.csv`;
}
