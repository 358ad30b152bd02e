import { containsProfanity } from '../app/profanity';
import type { Tier } from './tiers';

export type Confidence = 'sure' | 'maybe' | 'guess';
export type WrongWhy = 'misunderstood' | 'careless';

/** One task of a finished round, as a pupil's device reports it. */
export interface RoundItem {
  taskId: string;
  taskVersion: number;
  firstTry: boolean;
  solved: boolean;
  attempts: number;
  durationMs: number;
  wrongOption?: string;
  answerText?: string;
  confidence?: Confidence;
  why?: WrongWhy;
}

/** One observed task attempt, the input of the analytics. */
export interface Obs extends Omit<RoundItem, 'taskId'> {
  who: string;
  itemKey: string;
  at: number;
  source: 'classroom';
}

export interface LessonResultEntry {
  who: string;
  exerciseKey: string;
  items: readonly RoundItem[];
  at: number;
  tier?: Tier;
}

const MAX_ITEMS = 100;
const TASK_ID = /^[\p{L}0-9:_.\-/<=>+]{1,80}$/u;
const WRONG_OPTION = /^[\p{L}0-9:_.\-<=>+]{1,40}$/u;
const ANSWER_TEXT_MAX = 40;
const CONFIDENCES: readonly unknown[] = ['sure', 'maybe', 'guess'];
const WHYS: readonly unknown[] = ['misunderstood', 'careless'];

function intIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

function cleanAnswerText(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const text = value
    .normalize('NFC')
    .replace(/[\p{Cc}\s]+/gu, ' ')
    .trim()
    .slice(0, ANSWER_TEXT_MAX)
    .trimEnd();
  return text && !containsProfanity(text) ? text : undefined;
}

function cleanRoundItem(value: unknown): RoundItem | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const raw = value as Record<string, unknown>;
  const { taskId, taskVersion, firstTry, solved, attempts, durationMs } = raw;
  if (typeof taskId !== 'string' || !TASK_ID.test(taskId)) return null;
  if (!intIn(taskVersion, 0, 1_000_000)) return null;
  if (typeof firstTry !== 'boolean' || typeof solved !== 'boolean') return null;
  if (!intIn(attempts, 1, 20) || !intIn(durationMs, 0, 3_600_000)) return null;
  const item: RoundItem = { taskId, taskVersion, firstTry, solved: solved || firstTry, attempts, durationMs };
  if (typeof raw.wrongOption === 'string' && WRONG_OPTION.test(raw.wrongOption)) item.wrongOption = raw.wrongOption;
  const answerText = cleanAnswerText(raw.answerText);
  if (answerText !== undefined) item.answerText = answerText;
  if (CONFIDENCES.includes(raw.confidence)) item.confidence = raw.confidence as Confidence;
  if (WHYS.includes(raw.why)) item.why = raw.why as WrongWhy;
  return item;
}

export function cleanRoundItems(value: unknown): RoundItem[] {
  if (!Array.isArray(value)) return [];
  const items: RoundItem[] = [];
  for (const entry of value.slice(0, MAX_ITEMS)) {
    const item = cleanRoundItem(entry);
    if (item) items.push(item);
  }
  return items;
}

export function obsFromLessonResults(entries: readonly LessonResultEntry[]): Obs[] {
  const obs: Obs[] = [];
  for (const { who, exerciseKey, items, at, tier } of entries) {
    const prefix = tier && tier !== 'core' ? `${exerciseKey}:${tier}/` : `${exerciseKey}/`;
    for (const { taskId, ...attempt } of items) {
      obs.push({ who, itemKey: prefix + taskId, at, source: 'classroom', ...attempt });
    }
  }
  return obs;
}

/** Effort points of a round: one per task, five more for finishing it. */
export function roundEffort(tasks: number, completed: boolean): number {
  const whole = Number.isFinite(tasks) ? Math.max(0, Math.floor(tasks)) : 0;
  return whole + (completed ? 5 : 0);
}
