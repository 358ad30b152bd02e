// A lesson's observations counted per pupil and per task, the way the results table counts a round:
// right at the first try, right at a later try, not right at all.
import { findExercise } from '../engine/catalogue';
import type { Obs } from '../engine/roundItems';

export interface AnalysisMember {
  id: string;
  name: string;
}

export interface Tally {
  key: string;
  label: string;
  first: number;
  retry: number;
  wrong: number;
}

type Answer = Pick<Obs, 'firstTry' | 'solved'>;

function emptyTally(key: string, label: string): Tally {
  return { key, label, first: 0, retry: 0, wrong: 0 };
}

function count(tallies: Map<string, Tally>, key: string, label: () => string, { firstTry, solved }: Answer): void {
  let tally = tallies.get(key);
  if (!tally) {
    tally = emptyTally(key, label());
    tallies.set(key, tally);
  }
  if (firstTry) tally.first++;
  else if (solved) tally.retry++;
  else tally.wrong++;
}

const answered = (tally: Tally) => tally.first + tally.retry + tally.wrong > 0;

/** One row per member with observations, in the members' order; unknown pupils come last under their id. */
export function pupilTallies(members: readonly AnalysisMember[], obs: readonly Obs[]): Tally[] {
  const names = new Map(members.map((member) => [member.id, member.name]));
  const tallies = new Map<string, Tally>();
  for (const member of members) tallies.set(member.id, emptyTally(member.id, member.name));
  for (const answer of obs) count(tallies, answer.who, () => names.get(answer.who) ?? answer.who, answer);
  return [...tallies.values()].filter(answered);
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
  for (const answer of obs) count(tallies, answer.itemKey, () => itemLabel(answer.itemKey), answer);
  return [...tallies.values()].sort((a, b) => b.wrong - a.wrong || b.retry - a.retry || a.first - b.first);
}
