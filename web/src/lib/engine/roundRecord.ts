import type { Round, RoundCounts } from '../app/records';
import type { RoundResult } from './round';
import { roundEffort } from './roundItems';

export interface RoundContext {
  profileId: string;
  deviceId: string;
  exerciseKey: string;
  occurredAt: Date;
}

/** The counts of a played round, as both its stored record and the pupil's report carry them. */
export function roundCounts(result: RoundResult): RoundCounts {
  const { tasks, first, retry, wrong, percent, grade, durationMs } = result;
  return { tasks, first, retry, wrong, percent, grade, durationMs };
}

/** The stored record of a round the child played to its end on this device. */
export function roundFromResult(result: RoundResult, context: RoundContext): Round {
  const round: Round = {
    id: result.roundId,
    profileId: context.profileId,
    deviceId: context.deviceId,
    exerciseKey: context.exerciseKey,
    ...roundCounts(result),
    effort: roundEffort(result.tasks, true),
    occurredAt: context.occurredAt.toISOString(),
  };
  if (result.tier !== 'core') round.tier = result.tier;
  return round;
}

const COUNT_MAX = 1000;
const KEY_FORM = /^[a-z0-9][a-z0-9-]{0,79}$/;
// Rounds of other devices (a pupil's contest result) carry their ids, not necessarily ULIDs.
const ID_FORM = /^[0-9A-Za-z_-]{1,64}$/;

function isId(value: unknown): value is string {
  return typeof value === 'string' && ID_FORM.test(value);
}

function count(value: unknown, max = COUNT_MAX): value is number {
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= max;
}

/** A clean copy of a stored or restored round, or null when any field breaks its form. */
export function cleanRound(value: unknown): Round | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const r = value as Record<string, unknown>;
  if (!isId(r.id) || !isId(r.profileId) || !isId(r.deviceId)) return null;
  if (typeof r.exerciseKey !== 'string' || !KEY_FORM.test(r.exerciseKey)) return null;
  if (!count(r.tasks) || !count(r.first) || !count(r.retry) || !count(r.wrong)) return null;
  if (r.first + r.retry + r.wrong > r.tasks) return null;
  if (typeof r.percent !== 'number' || !(r.percent >= 0 && r.percent <= 100)) return null;
  // 0 and null both mean "no grade" (a pupil's device in a lesson may send either).
  if (r.grade !== null && !(Number.isInteger(r.grade) && (r.grade as number) >= 0 && (r.grade as number) <= 5)) return null;
  if (!count(r.durationMs, Number.MAX_SAFE_INTEGER) || !count(r.effort, COUNT_MAX + 5)) return null;
  if (r.tier !== undefined && r.tier !== 'extended' && r.tier !== 'challenge') return null;
  if (typeof r.occurredAt !== 'string' || Number.isNaN(Date.parse(r.occurredAt))) return null;
  const round: Round = {
    id: r.id,
    profileId: r.profileId,
    deviceId: r.deviceId,
    exerciseKey: r.exerciseKey,
    tasks: r.tasks,
    first: r.first,
    retry: r.retry,
    wrong: r.wrong,
    percent: r.percent,
    grade: r.grade as number | null,
    durationMs: r.durationMs,
    effort: r.effort,
    occurredAt: r.occurredAt,
  };
  if (r.tier) round.tier = r.tier;
  return round;
}
