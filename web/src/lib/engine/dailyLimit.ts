// How long a child may practise in one day.

import type { Profile } from '../app/profiles';
import type { Round, SettingsMap } from '../app/records';
import { localDateKey, type ChildStatus } from '../platform/reminders';
import type { AgeGroup } from './ageGroups';

const DEFAULT_MINUTES: Record<AgeGroup, number> = {
  najmensi: 20,
  predskolaci: 30,
  cyklus1: 45,
  cyklus2: 60,
  cyklus3: 90,
};

/** The setting `dailyLimit` (whole minutes, 0 for none) overrides the age group's default. */
export function dailyLimitMinutes(ageGroup: AgeGroup, settings: SettingsMap): number {
  const set = settings.dailyLimit;
  if (typeof set === 'number' && Number.isInteger(set) && set >= 0) return set;
  return DEFAULT_MINUTES[ageGroup];
}

/** A child's day so far, from the rounds stored today (local date). */
export function childDayStatus(profile: Profile, rounds: readonly Round[], now: Date): ChildStatus {
  const today = localDateKey(now);
  const todays = rounds.filter((round) => round.profileId === profile.id && localDateKey(new Date(round.occurredAt)) === today);
  const usedMs = todays.reduce((sum, round) => sum + round.durationMs, 0);
  const limit = dailyLimitMinutes(profile.ageGroup, profile.settings);
  return { limitReached: limit > 0 && usedMs >= limit * 60_000, practiced: todays.length > 0 };
}
