import { describe, expect, it } from 'vitest';
import { compareVersions } from './compareVersions';

describe('compareVersions', () => {
  it.each([
    ['0.6.10', '0.6.1', 9],
    ['0.6.1', '0.7.0', -1],
    ['1.0', '1.0.0', 0],
    ['2', '1.9.9', 1],
    ['0.6.1.9', '0.6.1', 0],
  ])('%s against %s', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});
