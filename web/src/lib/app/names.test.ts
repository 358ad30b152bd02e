import { describe, expect, it } from 'vitest';
import { disambiguateNames, freeNicknameNumber } from './names';
import { nicknameText, type Nickname } from './nicknames';

const fox = (number?: number | null): Nickname => ({ adjective: 1, animal: 1, ...(number === undefined ? {} : { number }) });
const bear: Nickname = { adjective: 1, animal: 0 };

describe('freeNicknameNumber', () => {
  it.each<[string, Nickname[], number | undefined]>([
    ['nobody else', [], undefined],
    ['other words only', [bear, { adjective: 2, animal: 1 }], undefined],
    ['one without a number', [fox()], 2],
    ['one with a null number', [fox(null)], 2],
    ['one with number 1', [fox(1)], 2],
    ['1 and 2 taken', [fox(), fox(2)], 3],
    ['a gap at 2', [fox(), fox(3)], 2],
    ['only 2 taken', [fox(2)], undefined],
  ])('%s', (_, others, expected) => {
    expect(freeNicknameNumber(fox(), others)).toBe(expected);
  });
});

describe('disambiguateNames', () => {
  it('adds the nickname to names that occur twice, ignoring case and blanks, in the same order', () => {
    const pupils = [
      { id: 'a', name: 'Ľuboš', nickname: fox() },
      { id: 'b', name: 'Eva', nickname: bear },
      { id: 'c', name: ' ľuboš ', nickname: fox(2) },
    ];
    const named = disambiguateNames(pupils);
    expect(named.map((p) => p.id)).toEqual(['a', 'b', 'c']);
    expect(named[0].name).toBe(`Ľuboš (${nicknameText(fox())})`);
    expect(named[1]).toBe(pupils[1]);
    expect(named[2].name).toBe(` ľuboš  (${nicknameText(fox(2))})`);
    expect(pupils[0].name).toBe('Ľuboš');
  });

  it('leaves a name unchanged when the nickname cannot be written', () => {
    const broken = { name: 'Eva', nickname: { adjective: 999, animal: 0 } };
    const named = disambiguateNames([broken, { name: 'Eva', nickname: bear }]);
    expect(named[0]).toBe(broken);
    expect(named[1].name).toBe(`Eva (${nicknameText(bear)})`);
  });
});
