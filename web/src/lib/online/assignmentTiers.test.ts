import { describe, expect, it } from 'vitest';
import { tiersForAssignment } from './assignmentTiers';

describe('tiersForAssignment', () => {
  it.each([
    ['scitanie-do-20', 'cyklus1', ['core', 'extended', 'challenge', 'choice']],
    ['rovnice', 'cyklus3', ['core', 'extended', 'challenge', 'choice']],
    ['scitanie-do-20', 'predskolaci', []],
    ['scitanie-do-20', 'najmensi', []],
    ['zloz-slabiky', 'cyklus1', []],
    ['test:scitanie-do-20', 'cyklus1', []],
    ['neznama', 'cyklus2', []],
  ])('%s for %s → %j', (key, ageGroup, choices) => {
    expect(tiersForAssignment(key, ageGroup)).toEqual(choices);
  });
});
