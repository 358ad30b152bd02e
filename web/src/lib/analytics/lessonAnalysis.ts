// Right and wrong answers of a lesson's observations, counted per pupil and per task.
import { findExercise } from '../engine/catalogue';
import type { Obs } from '../engine/roundItems';

export interface AnalysisMember {
  id: string;
  name: string;
}

export interface Tally {
  key: string;
  label: string;
  right: number;
  wrong: number;
}

function count(tallies: Map<string, Tally>, key: string, label: () => string, solved: boolean): void {
  let tally = tallies.get(key);
  if (!tally) {
    tally = { key, label: label(), right: 0, wrong: 0 };
    tallies.set(key, tally);
  }
  if (solved) tally.right++;
  else tally.wrong++;
}

/** One row per member with observations, in the members' order; unknown pupils come last under their id. */
export function pupilTallies(members: readonly AnalysisMember[], obs: readonly Obs[]): Tally[] {
  const names = new Map(members.map((member) => [member.id, member.name]));
  const tallies = new Map<string, Tally>();
  for (const member of members) tallies.set(member.id, { key: member.id, label: member.name, right: 0, wrong: 0 });
  for (const { who, solved } of obs) count(tallies, who, () => names.get(who) ?? who, solved);
  return [...tallies.values()].filter((tally) => tally.right + tally.wrong > 0);
}

// An item key is the exercise key (with ":" and a tier), "/" and the task id.
function itemLabel(itemKey: string): string {
  const slash = itemKey.indexOf('/');
  if (slash < 0) return itemKey;
  const exerciseKey = itemKey.slice(0, slash).replace(/:(extended|challenge)$/, '');
  const title = findExercise(exerciseKey)?.title ?? exerciseKey;
  return `${title} · ${itemKey.slice(slash + 1)}`;
}

/** One row per task, the most often wrong first, so the teacher sees what to explain again. */
export function itemTallies(obs: readonly Obs[]): Tally[] {
  const tallies = new Map<string, Tally>();
  for (const { itemKey, solved } of obs) count(tallies, itemKey, () => itemLabel(itemKey), solved);
  return [...tallies.values()].sort((a, b) => b.wrong - a.wrong || a.right - b.right);
}
