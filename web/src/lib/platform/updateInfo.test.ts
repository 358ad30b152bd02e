import { describe, expect, it } from 'vitest';
import { parseUpdateInfo } from './updateInfo';

const SHA = 'ab'.repeat(32);

describe('parseUpdateInfo', () => {
  it.each([null, 'text', [], { version: '1.0' }, { version: 'v1.0.0' }, { version: '1.0.0-beta' }, { version: 1 }])(
    'refuses %j',
    (value) => {
      expect(parseUpdateInfo(value)).toBeNull();
    },
  );

  it('keeps the first five valid notes and a date of the digit form only', () => {
    const long = 'x'.repeat(401);
    const info = parseUpdateInfo({ version: '0.7.0', date: '2027-13-99', notes: ['a', '', long, 7, 'b', 'c', 'd', 'e', 'f'] });
    expect(info).toEqual({ version: '0.7.0', date: '2027-13-99', notes: ['a', 'b', 'c', 'd', 'e'], windows: null });
    expect(parseUpdateInfo({ version: '0.7.0', date: '27-1-1', notes: 'a' })).toMatchObject({ date: null, notes: [] });
  });

  it.each([
    ['a plain http address', { url: 'http://lumor.example/a.msi', sha256: SHA }, null],
    ['an upper-case hash', { url: 'https://lumor.example/a.msi', sha256: SHA.toUpperCase() }, null],
    ['a short hash', { url: 'https://lumor.example/a.msi', sha256: 'ab' }, null],
    ['no version of its own', { url: 'https://lumor.example/a.msi', sha256: SHA, version: '0.8' }, '0.7.0'],
    ['its own version', { url: 'https://lumor.example/a.msi', sha256: SHA, version: '0.6.9' }, '0.6.9'],
  ])('windows entry with %s', (_name, windows, version) => {
    const info = parseUpdateInfo({ version: '0.7.0', windows });
    expect(info?.windows?.version ?? null).toBe(version);
  });
});
