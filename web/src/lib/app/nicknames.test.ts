import { describe, expect, test } from 'vitest';
import { containsProfanity } from './profanity';
import { NICK_ADJECTIVES, NICK_ANIMALS, cleanNickname, isNickname, nicknameEmoji, nicknameText } from './nicknames';

describe('word lists', () => {
  test('have 36 adjectives and 42 animals, each emoji and word used once', () => {
    expect(NICK_ADJECTIVES).toHaveLength(36);
    expect(NICK_ANIMALS).toHaveLength(42);
    expect(new Set(NICK_ANIMALS.map((a) => a.emoji)).size).toBe(42);
    expect(new Set(NICK_ANIMALS.map((a) => a.name)).size).toBe(42);
    expect(new Set(NICK_ADJECTIVES.map((a) => a.masculine)).size).toBe(36);
  });

  test('every combination reads as a decent name', () => {
    for (let adjective = 0; adjective < NICK_ADJECTIVES.length; adjective++) {
      for (let animal = 0; animal < NICK_ANIMALS.length; animal++) {
        const text = nicknameText({ adjective, animal });
        expect(containsProfanity(text), text).toBe(false);
      }
    }
  });
});

describe('isNickname and cleanNickname', () => {
  test.each([
    [{ adjective: 0, animal: 0 }, { adjective: 0, animal: 0 }],
    [{ adjective: 35, animal: 41 }, { adjective: 35, animal: 41 }],
    [{ adjective: 3, animal: 4, number: null }, { adjective: 3, animal: 4 }],
    [{ adjective: 3, animal: 4, number: 1 }, { adjective: 3, animal: 4 }],
    [{ adjective: 3, animal: 4, number: 2 }, { adjective: 3, animal: 4, number: 2 }],
    [{ adjective: 3, animal: 4, number: 999, extra: 'x' }, { adjective: 3, animal: 4, number: 999 }],
  ])('accepts %j as %j', (value, clean) => {
    expect(isNickname(value)).toBe(true);
    expect(cleanNickname(value)).toStrictEqual(clean);
  });

  test.each([
    null,
    undefined,
    7,
    'veselá líška',
    [0, 0],
    {},
    { adjective: 36, animal: 0 },
    { adjective: 0, animal: 42 },
    { adjective: -1, animal: 0 },
    { adjective: 1.5, animal: 0 },
    { adjective: '1', animal: 0 },
    { adjective: 0, animal: 0, number: 0 },
    { adjective: 0, animal: 0, number: 1000 },
    { adjective: 0, animal: 0, number: 2.5 },
    { adjective: 0, animal: 0, number: '2' },
  ])('refuses %j', (value) => {
    expect(isNickname(value)).toBe(false);
    expect(cleanNickname(value)).toBeNull();
  });
});

describe('nicknameText and nicknameEmoji', () => {
  const fox = NICK_ANIMALS.findIndex((a) => a.name === 'líška');
  const bear = NICK_ANIMALS.findIndex((a) => a.name === 'medveď');

  test('the adjective follows the animal’s gender and the number comes last when above 1', () => {
    expect(nicknameText({ adjective: 0, animal: fox })).toBe('veselá líška');
    expect(nicknameText({ adjective: 0, animal: bear })).toBe('veselý medveď');
    expect(nicknameText({ adjective: 0, animal: fox, number: 3 })).toBe('veselá líška 3');
    expect(nicknameText({ adjective: 0, animal: fox, number: 1 })).toBe('veselá líška');
    expect(nicknameText({ adjective: 0, animal: fox, number: null })).toBe('veselá líška');
  });

  test.each([
    { adjective: 36, animal: 0 },
    { adjective: 0, animal: 42 },
    { adjective: -1, animal: 0 },
  ])('fails for %j', (nick) => {
    expect(() => nicknameText(nick)).toThrow('Neplatná prezývka');
  });

  test('the emoji is the animal’s, or the dog when the index has no entry', () => {
    expect(nicknameEmoji({ adjective: 0, animal: fox })).toBe('🦊');
    expect(nicknameEmoji({ adjective: 0, animal: 42 })).toBe('🐶');
    expect(nicknameEmoji({ adjective: 0, animal: 0.5 })).toBe('🐶');
  });
});
