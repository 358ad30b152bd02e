import { describe, expect, test } from 'vitest';
import {
  ROOM_CODE_ALPHABET,
  codeHint,
  codeKind,
  decodeRoomCode,
  encodeRoomCode,
  formatPupilCode,
  isPrivateIpv4,
  isRoomCode,
  pupilCode,
} from './roomCode';

describe('encodeRoomCode and decodeRoomCode', () => {
  test.each([
    ['192.168.1.10', 47800, 'R2M0-22G0'],
    ['10.0.0.1', 47819, '1800-008K'],
    ['172.16.0.5', 47801, 'NG80-0181'],
    ['0.0.0.0', 47800, '0000-0000'],
    ['255.255.255.255', 48055, 'ZZZZ-ZZZZ'],
  ])('%s port %i ↔ %s', (ip, port, code) => {
    expect(encodeRoomCode(ip, port)).toBe(code);
    expect(isRoomCode(code)).toBe(true);
    expect(decodeRoomCode(code)).toEqual({ ip, port });
  });

  test('every octet value in every position and every port offset round-trip', () => {
    const wrong: string[] = [];
    for (let octet = 0; octet < 256; octet++) {
      for (let offset = 0; offset < 256; offset++) {
        const ip = `${octet}.${255 - octet}.${offset}.${octet ^ offset}`;
        const port = 47800 + offset;
        const back = decodeRoomCode(encodeRoomCode(ip, port));
        if (back?.ip !== ip || back.port !== port) wrong.push(`${ip}:${port}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  test.each([
    ['192.168.1', 47800, 'Neplatná IP adresa'],
    ['192.168.1.256', 47800, 'Neplatná IP adresa'],
    ['192.168.1.-1', 47800, 'Neplatná IP adresa'],
    ['192.168..1', 47800, 'Neplatná IP adresa'],
    ['192.168.1.1.1', 47800, 'Neplatná IP adresa'],
    ['192.168.1.x', 47800, 'Neplatná IP adresa'],
    ['192.168.1.10', 80, 'Neplatný port'],
    ['192.168.1.10', 65536, 'Neplatný port'],
    ['192.168.1.10', 47800.5, 'Neplatný port'],
    ['192.168.1.10', 47799, 'Port mimo rozsahu 47800–48055'],
    ['192.168.1.10', 48056, 'Port mimo rozsahu 47800–48055'],
  ])('encode %s port %s fails with %s', (ip, port, message) => {
    expect(() => encodeRoomCode(ip, port)).toThrow(message);
  });

  const typedForms = ['r2m0 22g0', 'R2M0-22G0', 'R2MO-22GO', ' r2m0-22g0\t', 'R2M022G0'];
  test.each(typedForms)('%j decodes to 192.168.1.10:47800', (typed) => {
    expect(decodeRoomCode(typed)).toEqual({ ip: '192.168.1.10', port: 47800 });
  });

  test('I and L read as 1, U refuses the code, length must be 8', () => {
    expect(decodeRoomCode('I800-008K')).toEqual({ ip: '10.0.0.1', port: 47819 });
    expect(decodeRoomCode('l800-008k')).toEqual({ ip: '10.0.0.1', port: 47819 });
    expect(decodeRoomCode('U800-008K')).toBeNull();
    expect(decodeRoomCode('R2M0-22G')).toBeNull();
    expect(decodeRoomCode('R2M0-22G00')).toBeNull();
    expect(decodeRoomCode('')).toBeNull();
    expect(decodeRoomCode('R2M0_22G0')).toBeNull();
  });

  test('a public address still decodes; only isPrivateIpv4 refuses it', () => {
    const code = encodeRoomCode('8.8.8.8', 47800);
    expect(decodeRoomCode(code)).toEqual({ ip: '8.8.8.8', port: 47800 });
    expect(isPrivateIpv4('8.8.8.8')).toBe(false);
  });

  test('the alphabet has 32 distinct characters without I, L, O, U', () => {
    expect(new Set(ROOM_CODE_ALPHABET).size).toBe(32);
    expect(ROOM_CODE_ALPHABET).not.toMatch(/[ILOU]/);
  });
});

test.each([
  ['10.1.2.3', true],
  ['172.16.0.1', true],
  ['172.31.255.1', true],
  ['172.15.0.1', false],
  ['172.32.0.1', false],
  ['192.168.0.1', true],
  ['192.169.0.1', false],
  ['127.0.0.1', false],
  ['8.8.8.8', false],
  ['', false],
])('isPrivateIpv4(%j) is %s', (ip, expected) => {
  expect(isPrivateIpv4(ip)).toBe(expected);
});

test.each([
  ['R2M0-22G0', true],
  ['r2m0-22g0', false],
  ['R2M022G0', false],
  ['R2M-022G0', false],
  ['R2M0–22G0', false],
  ['R2MO-22G0', false],
  ['R2M0-22GU', false],
])('isRoomCode(%j) is %s', (code, expected) => {
  expect(isRoomCode(code)).toBe(expected);
});

describe('codeKind and codeHint', () => {
  test('typing the room code R2M0-22G0 counts down, then names it', () => {
    const typed = 'R2M0-22G0';
    const hints = [...typed].map((_, i) => codeHint(typed.slice(0, i + 1)));
    expect(hints).toEqual([
      'ešte 5 znakov',
      'ešte 4 znaky',
      'ešte 3 znaky',
      'ešte 2 znaky',
      'ešte 2 znaky',
      'ešte 1 znak',
      'kód nesedí – skontroluj ho',
      'ešte 1 číslica',
      'kód učebne',
    ]);
    expect(codeKind('R2M0-22')).toBeNull();
    expect(codeKind(typed)).toBe('lan');
  });

  test.each([
    ['', null, ''],
    ['   ', null, ''],
    ['ABCDEF', 'class', 'kód triedy'],
    ['abc-def', 'class', 'kód triedy'],
    ['A B C D E F', 'class', 'kód triedy'],
    ['ABCDE-F', 'class', 'kód triedy'],
    ['ABCDE0', null, 'kód nesedí – skontroluj ho'],
    ['ABCDE1', null, 'kód nesedí – skontroluj ho'],
    ['ABCDEF-12', 'pupil', 'tvoj osobný kód'],
    ['abcdef 12', 'pupil', 'tvoj osobný kód'],
    ['ABCDEF12', 'pupil', 'tvoj osobný kód'],
    ['ABCD-EF12', 'lan', 'kód učebne'],
    ['ABCDEF-00', null, 'kód nesedí – skontroluj ho'],
    ['ABCDEF00', 'lan', 'kód učebne'],
    ['ABCDEF-1', null, 'ešte 1 číslica'],
    // Fits both forms: decodes to 192.168.33.8, so without a dash it is the room.
    ['R2M22201', 'lan', 'kód učebne'],
    ['R2M222-01', 'pupil', 'tvoj osobný kód'],
    ['R2M2-2201', 'lan', 'kód učebne'],
    ['ABCDEFGHJ', null, 'kód nesedí – skontroluj ho'],
    ['R2M0-22GU', null, 'kód nesedí – skontroluj ho'],
  ])('%j is %s with hint %j', (typed, kind, hint) => {
    expect(codeKind(typed)).toBe(kind);
    expect(codeHint(typed)).toBe(hint);
  });
});

describe('pupil codes', () => {
  test('pupilCode cleans the class code and writes two digits', () => {
    expect(pupilCode('abc-def', 7)).toBe('ABCDEF07');
    expect(pupilCode(' ABC DEF ', 23)).toBe('ABCDEF23');
  });

  test.each([
    ['abcdef12', 'ABCDEF-12'],
    ['ABC-DEF 12', 'ABCDEF-12'],
    ['abc-def', 'ABCDEF'],
    ['ABCDEF123', 'ABCDEF123'],
    ['', ''],
  ])('formatPupilCode(%j) is %j', (code, shown) => {
    expect(formatPupilCode(code)).toBe(shown);
  });
});
