import { DECENCY_LIST } from './profanityWords';

// Look-alike signs children use to slip a word past a filter.
const LOOKALIKES: Readonly<Record<string, string>> = {
  '0': 'o', '1': 'i', '3': 'e', '4': 'a', '5': 's', '7': 't', '@': 'a', $: 's',
};

/** Lower case, no diacritics, look-alikes read as letters, anything else a space, runs collapsed. */
export function normalizeForDecency(text: string): string {
  const letters = text
    .toLowerCase()
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[013457@$]/g, (sign) => LOOKALIKES[sign])
    .replace(/[^a-z]/g, ' ');
  return collapseRuns(letters).trim();
}

function collapseRuns(text: string): string {
  return text.replace(/([a-z ])\1+/g, '$1');
}

function wordCounts(word: string): boolean {
  const list = DECENCY_LIST;
  if (list.allow.some((entry) => word.startsWith(entry))) return false;
  return list.stems.some((stem) => word.startsWith(stem)) || list.anywhere.some((stem) => word.includes(stem));
}

/** Words spelt apart ("k u r v a", "ku rv a") joined back: runs of three or more 1-2 letter pieces. */
function joinedShortRuns(words: readonly string[]): string[] {
  const runs: string[] = [];
  let run: string[] = [];
  const close = () => {
    if (run.length >= 3) runs.push(collapseRuns(run.join('')));
    run = [];
  };
  for (const word of words) {
    if (word.length <= 2) run.push(word);
    else close();
  }
  close();
  return runs;
}

export function containsProfanity(text: string): boolean {
  const normalized = normalizeForDecency(text);
  if (normalized === '') return false;
  const words = normalized.split(' ');
  return [...words, ...joinedShortRuns(words)].some(wordCounts);
}
