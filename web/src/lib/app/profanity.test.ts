import { describe, expect, test } from 'vitest';
import { containsProfanity, normalizeForDecency } from './profanity';
import { DECENCY_LIST } from './profanityWords';

describe('normalizeForDecency', () => {
  test.each([
    ['Kôň  Ťava', 'kon tava'],
    ['K0K0T', 'kokot'],
    ['p1ča', 'pica'],
    ['4$$ @5', 'as as'],
    ['7rieda 3.B', 'trieda e b'],
    ['kuuurrrvaaa', 'kurva'],
    ['  a--b__c  ', 'a b c'],
    ['2689', ''],
  ])('%j → %j', (text, normalized) => {
    expect(normalizeForDecency(text)).toBe(normalized);
  });

  test('every list entry is already in normalised form, so it can match', () => {
    const { stems, anywhere, allow } = DECENCY_LIST;
    for (const entry of [...stems, ...anywhere, ...allow]) expect(normalizeForDecency(entry)).toBe(entry);
  });
});

describe('containsProfanity', () => {
  test.each([
    'kurva',
    'Ty KURVA!',
    'skurvysyn',
    'K.U.R.V.A',
    'ku rv a',
    'k u u r v a',
    'Kokotko',
    'p1č0v1na',
    'zjebaný',
    'motherfucker',
    'Fuuuck',
    'f u c k you',
    'bullshit',
    'asshole',
    'a$$hole',
    'Debil z 3.A',
    'Hovno',
  ])('flags %j', (text) => {
    expect(containsProfanity(text)).toBe(true);
  });

  test.each([
    '',
    '   ',
    'Trieda 3.B',
    '4.A',
    'Sexta B',
    'Picasso',
    'Kundera',
    'Hovnivál',
    'Nigéria',
    'Chrobák Truhlík',
    'Kurič',
    'písanie',
    'pichliač',
    'classic assistant',
    'Scunthorpe',
    'Mrkva a jablko',
    'ja a ty sme tu',
  ])('lets %j pass', (text) => {
    expect(containsProfanity(text)).toBe(false);
  });

  test('a stem counts only at the start of a word, an anywhere stem also inside', () => {
    expect(containsProfanity('debil')).toBe(true);
    expect(containsProfanity('nedebil')).toBe(false);
    expect(containsProfanity('nakokotený')).toBe(true);
  });

  test('short pieces join only in runs of three or more', () => {
    expect(containsProfanity('se x')).toBe(false);
    expect(containsProfanity('s e x')).toBe(true);
    expect(containsProfanity('ku rva')).toBe(false);
  });
});
