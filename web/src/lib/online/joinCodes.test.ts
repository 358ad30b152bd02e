import { describe, expect, it } from 'vitest';
import { isOtherClass, joinCodeKind } from './joinCodes';
import { signInErrors, signInErrorText } from './signIn';

describe('join codes', () => {
  it.each([
    ['abcdef', 'homework'],
    ['ABCDEF-12', 'pupil'],
    ['R2M0-22G0', 'lan'],
    ['', null],
    ['ABC', null],
  ])('%j is a %s code', (code, kind) => {
    expect(joinCodeKind(code)).toBe(kind);
  });

  it('compares the class part of a typed code with the membership', () => {
    const membership = { code: 'ABCDEF' };
    expect(isOtherClass(null, 'GHJKMN')).toBe(false);
    expect(isOtherClass(membership, 'abc-def 12')).toBe(false);
    expect(isOtherClass(membership, 'ABCDEF')).toBe(false);
    expect(isOtherClass(membership, 'GHJKMN-01')).toBe(true);
  });

  it('gives the failed text for an unknown sign-in error', () => {
    expect(signInErrorText('cancelled')).toBe(signInErrors.cancelled);
    expect(signInErrorText('toString')).toBe(signInErrors.failed);
  });
});
