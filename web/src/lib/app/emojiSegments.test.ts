import { describe, expect, it } from 'vitest';
import { emojiSegments } from './emojiSegments';

describe('emojiSegments', () => {
  it('cuts text into plain runs and whole emoji, with or without the segmenter', () => {
    const cases: [string, [string, boolean][]][] = [
      ['', []],
      ['Sčítanie do 20', [['Sčítanie do 20', false]]],
      ['🔢', [['🔢', true]]],
      ['🐿️', [['🐿️', true]]],
      ['🇸🇰', [['🇸🇰', true]]],
      ['Ahoj 🐶!', [['Ahoj ', false], ['🐶', true], ['!', false]]],
      ['👍🏽👨‍👩‍👧x', [['👍🏽', true], ['👨‍👩‍👧', true], ['x', false]]],
    ];
    for (const [text, expected] of cases)
      expect(emojiSegments(text).map((s) => [s.text, s.emoji]), text).toEqual(expected);
  });
});
