import { describe, expect, it } from 'vitest';
import { cleanSettingsMap } from './records';

const entries = (n: number) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`k${i}`, true]));

describe('cleanSettingsMap', () => {
  it('copies a map of every allowed value kind', () => {
    const map = { timer: true, count: 12.5, mode: 'x'.repeat(40), words: ['a', 'b'], Ab1: false };
    const clean = cleanSettingsMap(map);
    expect(clean).toEqual(map);
    expect(clean).not.toBe(map);
    expect(clean!.words).not.toBe(map.words);
  });

  it.each([
    ['60 entries', entries(60), true],
    ['61 entries', entries(61), false],
    ['key of 41 characters', { ['a'.repeat(41)]: 1 }, true],
    ['key of 42 characters', { ['a'.repeat(42)]: 1 }, false],
    ['key starting with a digit', { '1a': 1 }, false],
    ['key with an underscore', { a_b: 1 }, false],
    ['text of 41 characters', { a: 'x'.repeat(41) }, false],
    ['list of 200 texts', { a: Array(200).fill('x') }, true],
    ['list of 201 texts', { a: Array(201).fill('x') }, false],
    ['list holding a number', { a: ['x', 1] }, false],
    ['list holding a long text', { a: ['x'.repeat(41)] }, false],
    ['infinite number', { a: Infinity }, false],
    ['NaN', { a: Number.NaN }, false],
    ['null value', { a: null }, false],
    ['nested object', { a: { b: 1 } }, false],
    ['empty map', {}, true],
  ])('%s: accepted %s', (_, value, accepted) => {
    expect(cleanSettingsMap(value) !== null).toBe(accepted);
  });

  it.each([[null], [[]], ['text'], [7], [new Date()], [JSON.parse('{"__proto__": {"a": 1}}')]])(
    'refuses %j',
    (value) => {
      expect(cleanSettingsMap(value)).toBeNull();
    },
  );
});
