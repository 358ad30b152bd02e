import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ROOM_CODE_ALPHABET, decodeRoomCode, encodeRoomCode, isRoomCode } from './roomCode';

const octet = fc.integer({ min: 0, max: 255 });
const address = fc.record({
  ip: fc.tuple(octet, octet, octet, octet).map((octets) => octets.join('.')),
  port: fc.integer({ min: 47800, max: 48055 }),
});
const codeChars = fc.string({ unit: fc.constantFrom(...ROOM_CODE_ALPHABET.split('')), minLength: 8, maxLength: 8 });

describe('the room code', () => {
  it('decodes every address it encodes, from its shown form', () => {
    fc.assert(
      fc.property(address, ({ ip, port }) => {
        const code = encodeRoomCode(ip, port);
        expect(isRoomCode(code)).toBe(true);
        expect(decodeRoomCode(code)).toEqual({ ip, port });
      }),
    );
  });

  it('is one code for one address: every eight characters decode to an address that encodes back to them', () => {
    fc.assert(
      fc.property(codeChars, (chars) => {
        const room = decodeRoomCode(chars);
        expect(room).not.toBeNull();
        expect(encodeRoomCode(room!.ip, room!.port)).toBe(`${chars.slice(0, 4)}-${chars.slice(4)}`);
      }),
    );
  });

  it('reads a typed code in small letters, with blanks and dashes anywhere and O, I, L for 0, 1, 1', () => {
    const typing = fc.tuple(
      codeChars,
      fc.array(fc.constantFrom(' ', '-', '\t'), { maxLength: 9 }),
      fc.array(fc.boolean(), { minLength: 8, maxLength: 8 }),
      fc.array(fc.integer({ min: 0, max: 9 }), { maxLength: 4 }),
    );
    fc.assert(
      fc.property(typing, ([chars, gaps, lower, gapPlaces]) => {
        let typed = [...chars]
          .map((char, i) => (char === '0' && lower[i] ? 'O' : char === '1' && lower[i] ? 'IL'[i % 2] : char))
          .map((char, i) => (lower[i] ? char.toLowerCase() : char))
          .join('');
        gaps.forEach((gap, i) => {
          const at = (gapPlaces[i] ?? i) % (typed.length + 1);
          typed = typed.slice(0, at) + gap + typed.slice(at);
        });
        expect(decodeRoomCode(typed)).toEqual(decodeRoomCode(chars));
      }),
    );
  });

  it('never throws, and gives an address of four octets and a room port or null', () => {
    const text = fc.oneof(
      fc.string({ unit: 'binary' }),
      fc.string({ unit: fc.constantFrom(...`${ROOM_CODE_ALPHABET}oilu -ÖÍ`.split('')), maxLength: 12 }),
    );
    fc.assert(
      fc.property(text, (typed) => {
        const room = decodeRoomCode(typed);
        if (room === null) return;
        const octets = room.ip.split('.').map(Number);
        expect(octets).toHaveLength(4);
        for (const o of octets) expect(Number.isInteger(o) && o >= 0 && o <= 255).toBe(true);
        expect(room.port).toBeGreaterThanOrEqual(47800);
        expect(room.port).toBeLessThanOrEqual(48055);
      }),
      { numRuns: 3000 },
    );
  });
});
