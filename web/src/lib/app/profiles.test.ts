import { describe, expect, it } from 'vitest';
import { playableForAge } from '../engine/catalogue';
import { checkChildName, cleanProfile, isPlaceholderName, placeholderProfile } from './profiles';
import { searchExercises } from './searchExercises';
import { PROFILE } from './testFixtures';

describe('child names', () => {
  it.each([
    ['', true],
    ['  ', true],
    ['Dieťa', true],
    [' Dieťa ', true],
    ['Profil 3', true],
    ['Profil', false],
    ['Profil 3a', false],
    ['dieťa', false],
    ['Miško', false],
  ])('isPlaceholderName(%j) is %s', (name, placeholder) => {
    expect(isPlaceholderName(name)).toBe(placeholder);
  });

  it.each([
    ['  Miško  ', { name: 'Miško' }],
    ['Anna\tMária\u0000 ', { name: 'Anna Mária' }],
    ['Maximilián Alexander Veľký', { name: 'Maximilián Alexander' }],
    ['Ján Alexander Marti Veľký', { name: 'Ján Alexander Marti' }],
    ['Dieťa', { error: 'Napíš svoje meno alebo prezývku, napríklad Miško.' }],
    ['   ', { error: 'Napíš svoje meno alebo prezývku, napríklad Miško.' }],
    ['kokot', { error: 'Skús iné meno.' }],
  ])('checkChildName(%j)', (typed, result) => {
    expect(checkChildName(typed)).toEqual(result);
  });
});

describe('profiles', () => {
  it('keeps a valid profile and refuses one without an id or a nickname', () => {
    expect(cleanProfile(PROFILE)).toEqual(PROFILE);
    expect(cleanProfile(placeholderProfile())).not.toBeNull();
    expect(cleanProfile({ ...PROFILE, id: 'x' })).toBeNull();
    expect(cleanProfile({ ...PROFILE, nickname: { adjective: 99, animal: 0 } })).toBeNull();
    expect(cleanProfile({ ...PROFILE, ageGroup: 'gymnazium', color: 'red', settings: { 'bad key': 1 }, extra: 1 })).toEqual({
      ...PROFILE,
      ageGroup: 'cyklus1',
      color: '#e2a86b',
      settings: {},
    });
  });
});

describe('searchExercises', () => {
  const exercises = playableForAge('cyklus1');

  it('groups every exercise by subject in order of first appearance for an empty query', () => {
    const groups = searchExercises(exercises, '');
    expect(groups.map((g) => g.subject)).toEqual([...new Set(exercises.map((e) => e.subject))]);
    expect(groups.length).toBeGreaterThan(1);
    expect(groups.flatMap((g) => g.items)).toHaveLength(exercises.length);
  });

  it('finds titles regardless of case and accents', () => {
    expect(searchExercises(exercises, 'SCITANIE').flatMap((g) => g.items.map((e) => e.key))).toEqual(['scitanie-do-20']);
    expect(searchExercises(exercises, 'xyz')).toEqual([]);
  });
});
