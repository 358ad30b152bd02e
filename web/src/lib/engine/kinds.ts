// Task generators of the catalogue's kinds. Every choice comes from the round's seeded generator,
// so a seed gives the same tasks everywhere.

import type { ExerciseKind, ExerciseParams } from './exerciseTypes';
import type { Rng } from './rng';
import type { Task, TaskOption } from './task';
import type { Tier } from './tiers';

type Generator = (rng: Rng, params: ExerciseParams, tier: Tier) => Task;

const THINGS = ['🍎', '⭐', '🐞', '🎈', '🐟', '🌸'];

const FIRST_LETTER_WORDS: readonly (readonly [string, string])[] = [
  ['🐱', 'mačka'], ['🐶', 'pes'], ['🍎', 'jablko'], ['🏠', 'dom'], ['🐟', 'ryba'], ['⚽', 'lopta'],
  ['🌞', 'slnko'], ['🦉', 'sova'], ['🚗', 'auto'], ['🌳', 'strom'], ['🐸', 'žaba'], ['🥕', 'mrkva'],
  ['🦔', 'ježko'], ['🍌', 'banán'], ['🎁', 'darček'], ['🐝', 'včela'],
];

const SYLLABLE_WORDS: readonly (readonly string[])[] = [
  ['ja', 'ho', 'da'], ['ko', 'ru', 'na'], ['ma', 'li', 'na'], ['lo', 'pa', 'ta'], ['ba', 'nán'],
  ['ko', 'ník'], ['pa', 'pu', 'ča'], ['ra', 'ke', 'ta'], ['ko', 'lo', 'bež', 'ka'], ['ce', 'ru', 'za'],
  ['me', 'dveď'], ['to', 'pá', 'nok'],
];

const PERCENTS = [10, 20, 25, 50, 75];

function numberTask(id: string, prompt: string, answer: number): Task {
  return { id, version: 1, type: 'number', prompt, answer: String(answer) };
}

function choiceTask(id: string, prompt: string, options: TaskOption[], answer: string, picture?: string): Task {
  return { id, version: 1, type: 'choice', prompt, options, answer, ...(picture ? { picture } : {}) };
}

/** The right value and distinct distractors, shuffled. */
function optionsAround(rng: Rng, right: string, pool: readonly string[], count: number, label = (v: string) => v): TaskOption[] {
  const others = rng.shuffle(pool.filter((value) => value !== right)).slice(0, count - 1);
  return rng.shuffle([right, ...others]).map((value) => ({ value, label: label(value) }));
}

function numbersUpTo(max: number): string[] {
  return Array.from({ length: max }, (_, i) => String(i + 1));
}

const pocitanie: Generator = (rng, { max = 5 }) => {
  const n = rng.int(1, max);
  const thing = rng.int(0, THINGS.length - 1);
  const nearby = numbersUpTo(max + 1).filter((v) => Math.abs(Number(v) - n) <= 2);
  return choiceTask(`${n}-${thing}`, 'Koľko je tu obrázkov?', optionsAround(rng, String(n), nearby, 3), String(n), THINGS[thing].repeat(n));
};

const porovnanie: Generator = (rng, { max = 5 }) => {
  const thing = THINGS[rng.int(0, THINGS.length - 1)];
  const left = rng.int(1, max);
  let right = rng.int(1, max - 1);
  if (right >= left) right += 1;
  const options: TaskOption[] = [
    { value: 'vlavo', label: thing.repeat(left) },
    { value: 'vpravo', label: thing.repeat(right) },
  ];
  return choiceTask(`${left}-${right}`, 'Kde je viac?', options, left > right ? 'vlavo' : 'vpravo');
};

const prvePismeno: Generator = (rng) => {
  const [picture, word] = rng.pick(FIRST_LETTER_WORDS);
  const letter = word[0].toUpperCase();
  const letters = [...new Set(FIRST_LETTER_WORDS.map(([, w]) => w[0].toUpperCase()))];
  return choiceTask(`pismeno:${word}`, `Akým písmenom sa začína slovo ${word}?`, optionsAround(rng, letter, letters, 3), letter, picture);
};

const slabiky: Generator = (rng) => {
  const syllables = rng.pick(SYLLABLE_WORDS);
  const word = syllables.join('');
  let mixed = rng.shuffle(syllables);
  if (mixed.join('') === word) mixed = syllables.slice().reverse();
  const prompt = `Zlož slabiky do slova: ${mixed.map((s) => s.toUpperCase()).join(' – ')}`;
  const words = SYLLABLE_WORDS.map((s) => s.join(''));
  return choiceTask(`slabiky:${word}`, prompt, optionsAround(rng, word, words, 3), word);
};

const scitanie: Generator = (rng, { max = 20 }, tier) => {
  const a = rng.int(1, max - 1);
  const b = rng.int(1, max - a);
  if (tier === 'extended') {
    return numberTask(`slovne:${a}+${b}`, `Na tabuli bolo číslo ${a}. Pripočítali sme k nemu ${b}. Aké číslo vzniklo?`, a + b);
  }
  if (tier === 'challenge') return numberTask(`${a}+x=${a + b}`, `${a} + ? = ${a + b}`, b);
  return numberTask(`${a}+${b}`, `${a} + ${b} = ?`, a + b);
};

const odcitanie: Generator = (rng, { max = 20 }, tier) => {
  const a = rng.int(2, max);
  const b = rng.int(1, a - 1);
  if (tier === 'extended') {
    return numberTask(`slovne:${a}-${b}`, `Na tabuli bolo číslo ${a}. Odpočítali sme od neho ${b}. Aké číslo vzniklo?`, a - b);
  }
  if (tier === 'challenge') return numberTask(`${a}-x=${a - b}`, `${a} − ? = ${a - b}`, b);
  return numberTask(`${a}-${b}`, `${a} − ${b} = ?`, a - b);
};

const nasobenie: Generator = (rng, { max = 10 }, tier) => {
  const a = tier === 'core' ? rng.pick([2, 3, 4, 5, 10]) : rng.int(2, max);
  const b = rng.int(1, max);
  if (tier === 'challenge') return numberTask(`${a}x${b}:x`, `${a} · ? = ${a * b}`, b);
  return numberTask(`${a}x${b}`, `${a} · ${b} = ?`, a * b);
};

const delenie: Generator = (rng, { max = 10 }) => {
  const divisor = rng.int(2, max);
  const quotient = rng.int(1, max);
  const dividend = divisor * quotient;
  return numberTask(`${dividend}:${divisor}`, `${dividend} : ${divisor} = ?`, quotient);
};

const percenta: Generator = (rng) => {
  const percent = rng.pick(PERCENTS);
  const whole = 20 * rng.int(1, 10);
  return numberTask(`${percent}p${whole}`, `Koľko je ${percent} % z čísla ${whole}?`, (percent * whole) / 100);
};

const rovnica: Generator = (rng, { max = 12 }, tier) => {
  const x = rng.int(1, max);
  const a = rng.int(2, max);
  if (tier === 'core') return numberTask(`x+${a}=${x + a}`, `x + ${a} = ${x + a}. Koľko je x?`, x);
  if (tier === 'extended') return numberTask(`${a}x=${a * x}`, `${a} · x = ${a * x}. Koľko je x?`, x);
  const b = rng.int(1, max);
  return numberTask(`${a}x+${b}=${a * x + b}`, `${a} · x + ${b} = ${a * x + b}. Koľko je x?`, x);
};

export const GENERATORS: Record<ExerciseKind, Generator> = {
  pocitanie,
  porovnanie,
  'prve-pismeno': prvePismeno,
  slabiky,
  scitanie,
  odcitanie,
  nasobenie,
  delenie,
  percenta,
  rovnica,
};
