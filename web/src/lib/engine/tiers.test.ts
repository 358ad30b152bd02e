import { describe, expect, it } from 'vitest';
import { TIERS, isTier, isTierOrChoice, tierLabel, tierName } from './tiers';

describe('tiers', () => {
  it('lists the tiers in order and names them as the program shows them', () => {
    expect(TIERS).toEqual(['core', 'extended', 'challenge']);
    expect(TIERS.map(tierName)).toEqual(['Základ', 'Použitie', 'Uvažovanie']);
    expect(tierLabel('choice')).toBe('žiak si vyberie');
    expect(tierLabel('extended')).toBe('Použitie');
  });

  it.each([
    ['core', true, true],
    ['challenge', true, true],
    ['choice', false, true],
    ['Core', false, false],
    ['toString', false, false],
    [null, false, false],
    [1, false, false],
  ])('%j: isTier %s, isTierOrChoice %s', (value, tier, tierOrChoice) => {
    expect(isTier(value)).toBe(tier);
    expect(isTierOrChoice(value)).toBe(tierOrChoice);
  });
});
