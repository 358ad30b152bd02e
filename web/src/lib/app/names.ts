import { nicknameText, type Nickname } from './nicknames';

/**
 * The smallest number no other pupil with the same words holds (a pupil without a number
 * holds 1); undefined when that is 1, as the first pupil of a pair carries no number.
 */
export function freeNicknameNumber(nickname: Nickname, others: readonly Nickname[]): number | undefined {
  const taken = new Set<number>();
  for (const other of others) {
    if (other.adjective !== nickname.adjective || other.animal !== nickname.animal) continue;
    const n = other.number;
    taken.add(typeof n === 'number' && n > 1 ? n : 1);
  }
  let free = 1;
  while (taken.has(free)) free++;
  return free === 1 ? undefined : free;
}

function nameKey(name: string): string {
  return name.trim().toLocaleLowerCase('sk');
}

/** Pupils in the same order; a name that occurs twice gets the pupil's nickname beside it. */
export function disambiguateNames<T extends { name: string; nickname: Nickname }>(pupils: readonly T[]): T[] {
  const seen = new Map<string, number>();
  for (const pupil of pupils) {
    const key = nameKey(pupil.name);
    seen.set(key, (seen.get(key) ?? 0) + 1);
  }
  return pupils.map((pupil) => {
    if ((seen.get(nameKey(pupil.name)) ?? 0) < 2) return pupil;
    let words: string;
    try {
      words = nicknameText(pupil.nickname);
    } catch {
      return pupil;
    }
    return { ...pupil, name: `${pupil.name} (${words})` };
  });
}
