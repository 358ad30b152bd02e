import type { AgeGroup } from './ageGroups';
import type { ExerciseKind, ExerciseParams } from './exerciseTypes';
import type { Tier } from './tiers';

export type SubjectId = 'matematika' | 'slovencina' | 'prijimacky';

export const SUBJECT_INFO: Record<SubjectId, { title: string; icon: string }> = {
  matematika: { title: 'Matematika', icon: '🔢' },
  slovencina: { title: 'Slovenčina', icon: '📖' },
  prijimacky: { title: 'Prijímačky', icon: '🎓' },
};

export interface Exercise {
  key: string;
  title: string;
  subject: SubjectId;
  ageGroups: readonly AgeGroup[];
  kind: ExerciseKind;
  params: ExerciseParams;
  /** The tiers the exercise offers, core first; a single entry means no choice. */
  tiers: readonly Tier[];
}

const CORE: readonly Tier[] = ['core'];
const ALL_TIERS: readonly Tier[] = ['core', 'extended', 'challenge'];

// Kinds that run on a screen of their own and yield no task list for a round.
const OWN_SCREEN_KINDS: ReadonlySet<string> = new Set(['memory', 'reading', 'placement', 'diagnostic', 'mocktest']);

const CATALOGUE: readonly Exercise[] = [
  { key: 'pocitaj-do-5', title: 'Počítaj do 5', subject: 'matematika', ageGroups: ['najmensi'], kind: 'pocitanie', params: { max: 5 }, tiers: CORE },
  { key: 'kde-je-viac', title: 'Kde je viac?', subject: 'matematika', ageGroups: ['najmensi', 'predskolaci'], kind: 'porovnanie', params: { max: 5 }, tiers: CORE },
  { key: 'pocitaj-do-10', title: 'Počítaj do 10', subject: 'matematika', ageGroups: ['predskolaci'], kind: 'pocitanie', params: { max: 10 }, tiers: CORE },
  { key: 'prve-pismeno', title: 'Prvé písmeno', subject: 'slovencina', ageGroups: ['predskolaci', 'cyklus1'], kind: 'prve-pismeno', params: {}, tiers: CORE },
  { key: 'scitanie-do-20', title: 'Sčítanie do 20', subject: 'matematika', ageGroups: ['cyklus1'], kind: 'scitanie', params: { max: 20 }, tiers: ALL_TIERS },
  { key: 'odcitanie-do-20', title: 'Odčítanie do 20', subject: 'matematika', ageGroups: ['cyklus1'], kind: 'odcitanie', params: { max: 20 }, tiers: ALL_TIERS },
  { key: 'zloz-slabiky', title: 'Zlož slabiky', subject: 'slovencina', ageGroups: ['cyklus1'], kind: 'slabiky', params: {}, tiers: CORE },
  { key: 'nasobilka', title: 'Malá násobilka', subject: 'matematika', ageGroups: ['cyklus1', 'cyklus2'], kind: 'nasobenie', params: { max: 10 }, tiers: ALL_TIERS },
  { key: 'delenie-v-nasobilke', title: 'Delenie v obore násobilky', subject: 'matematika', ageGroups: ['cyklus2'], kind: 'delenie', params: { max: 10 }, tiers: CORE },
  { key: 'scitanie-do-1000', title: 'Sčítanie do 1000', subject: 'matematika', ageGroups: ['cyklus2'], kind: 'scitanie', params: { max: 1000 }, tiers: ALL_TIERS },
  { key: 'percenta', title: 'Percentá', subject: 'matematika', ageGroups: ['cyklus3'], kind: 'percenta', params: {}, tiers: CORE },
  { key: 'rovnice', title: 'Rovnice', subject: 'matematika', ageGroups: ['cyklus3'], kind: 'rovnica', params: { max: 12 }, tiers: ALL_TIERS },
];

const BY_KEY: ReadonlyMap<string, Exercise> = new Map(CATALOGUE.map((exercise) => [exercise.key, exercise]));

export function playableForAge(ageGroup: AgeGroup): Exercise[] {
  return CATALOGUE.filter((exercise) => exercise.subject !== 'prijimacky' && exercise.ageGroups.includes(ageGroup));
}

export function kindHasOwnScreen(kind: string): boolean {
  return OWN_SCREEN_KINDS.has(kind);
}

export function findExercise(key: string): Exercise | undefined {
  return BY_KEY.get(key);
}
