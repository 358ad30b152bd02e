import { describe, expect, it } from 'vitest';
import { GENITIVE_MONTHS, clockText } from './dates';

describe('GENITIVE_MONTHS', () => {
  it('has the twelve genitive month names from January', () => {
    expect(GENITIVE_MONTHS).toHaveLength(12);
    expect([GENITIVE_MONTHS[0], GENITIVE_MONTHS[4], GENITIVE_MONTHS[11]]).toEqual(['januára', 'mája', 'decembra']);
  });
});

describe('clockText', () => {
  it.each([
    ['2026-01-15T08:05:00Z', '9:05'], // winter: UTC+1
    ['2026-07-15T08:05:00Z', '10:05'], // summer: UTC+2
    ['2026-01-15T22:59:00Z', '23:59'],
    ['2026-01-15T23:00:00Z', '0:00'],
  ])('%s in Bratislava is %s', (iso, text) => {
    expect(clockText(Date.parse(iso))).toBe(text);
    expect(clockText(new Date(iso))).toBe(text);
  });

  it('is empty for an invalid time', () => {
    expect(clockText(Number.NaN)).toBe('');
    expect(clockText(new Date('nonsense'))).toBe('');
  });
});
