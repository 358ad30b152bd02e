import { describe, expect, it } from 'vitest';
import { PROFILE, round } from '../app/testFixtures';
import { childDayStatus, dailyLimitMinutes } from './dailyLimit';

describe('daily limit', () => {
  it('takes a whole-minute setting over the age group default', () => {
    expect(dailyLimitMinutes('cyklus1', {})).toBe(45);
    expect(dailyLimitMinutes('cyklus1', { dailyLimit: 10 })).toBe(10);
    expect(dailyLimitMinutes('cyklus1', { dailyLimit: 0 })).toBe(0);
    expect(dailyLimitMinutes('najmensi', { dailyLimit: 2.5 })).toBe(20);
  });

  it('counts only the child’s rounds of the local day', () => {
    const now = new Date(2027, 0, 11, 18);
    const at = (hours: number, day = 11) => new Date(2027, 0, day, hours).toISOString();
    const child = { ...PROFILE, settings: { dailyLimit: 5 } };
    const rounds = [
      round('a', { occurredAt: at(9), durationMs: 120_000 }),
      round('b', { occurredAt: at(9, 10), durationMs: 600_000 }),
      round('c', { occurredAt: at(10), durationMs: 600_000, profileId: 'other' }),
    ];
    expect(childDayStatus(child, rounds, now)).toEqual({ limitReached: false, practiced: true });
    expect(childDayStatus(child, [...rounds, round('d', { occurredAt: at(11), durationMs: 180_000 })], now)).toEqual({
      limitReached: true,
      practiced: true,
    });
    expect(childDayStatus({ ...child, settings: { dailyLimit: 0 } }, rounds, new Date(2027, 0, 12))).toEqual({
      limitReached: false,
      practiced: false,
    });
  });
});
