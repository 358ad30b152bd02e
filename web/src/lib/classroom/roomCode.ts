// Codes typed into the pupil's join field: the LAN room code (a private IPv4 address and a room
// port packed into eight characters), and the class and pupil codes of server classes.

import type { RoomAddress } from '../platform/hostBridge';

/** Digits, then capitals without I, L, O and U, so a child cannot mistake one for another. */
export const ROOM_CODE_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const CLASS_CODE_ALPHABET = '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';

const BASE_PORT = 47800;
const MAX_OFFSET = 255;
const CODE_LENGTH = 8;

export type CodeKind = 'class' | 'pupil' | 'lan';

const roomChar = `[${ROOM_CODE_ALPHABET}]`;
const classChar = `[${CLASS_CODE_ALPHABET}]`;
const SHOWN_ROOM_CODE = new RegExp(`^${roomChar}{4}-${roomChar}{4}$`);
const ROOM_CODE_CHARS = new RegExp(`^${roomChar}{${CODE_LENGTH}}$`);
const CLASS_CODE = new RegExp(`^${classChar}{6}$`);
const PUPIL_CODE = new RegExp(`^${classChar}{6}[0-9]{2}$`);

/** Exactly the shown form XXXX-XXXX in capitals, nothing normalised (what the host accepts). */
export function isRoomCode(text: unknown): text is string {
  return typeof text === 'string' && SHOWN_ROOM_CODE.test(text);
}

function cleanCode(text: string): string {
  return text.toUpperCase().replace(/[\s-]/g, '');
}

function parseOctets(ip: string): number[] | null {
  const parts = ip.split('.');
  if (parts.length !== 4 || !parts.every((part) => /^[0-9]{1,3}$/.test(part))) return null;
  const octets = parts.map(Number);
  return octets.every((octet) => octet <= 255) ? octets : null;
}

export function encodeRoomCode(ip: string, port: number): string {
  const octets = parseOctets(ip);
  if (!octets) throw new Error('Neplatná IP adresa');
  if (!Number.isInteger(port) || port < 1024 || port > 65535) throw new Error('Neplatný port');
  const offset = port - BASE_PORT;
  if (offset < 0 || offset > MAX_OFFSET) throw new Error('Port mimo rozsahu 47800–48055');

  // 40 bits: exact in a double, but too wide for the 32-bit bitwise operators.
  let value = [...octets, offset].reduce((acc, byte) => acc * 256 + byte, 0);
  let chars = '';
  for (let i = 0; i < CODE_LENGTH; i++) {
    chars = ROOM_CODE_ALPHABET[value % 32] + chars;
    value = Math.floor(value / 32);
  }
  return `${chars.slice(0, 4)}-${chars.slice(4)}`;
}

export function decodeRoomCode(text: string): RoomAddress | null {
  if (typeof text !== 'string') return null;
  const chars = cleanCode(text).replace(/O/g, '0').replace(/[IL]/g, '1');
  if (!ROOM_CODE_CHARS.test(chars)) return null;

  let value = [...chars].reduce((acc, char) => acc * 32 + ROOM_CODE_ALPHABET.indexOf(char), 0);
  const offset = value % 256;
  value = Math.floor(value / 256);
  const octets: number[] = [];
  for (let i = 0; i < 4; i++) {
    octets.unshift(value % 256);
    value = Math.floor(value / 256);
  }
  return { ip: octets.join('.'), port: BASE_PORT + offset };
}

export function isPrivateIpv4(ip: string): boolean {
  const [first, second] = ip.split('.').map(Number);
  return first === 10 || (first === 172 && second >= 16 && second <= 31) || (first === 192 && second === 168);
}

export function codeKind(text: string): CodeKind | null {
  const typed = text.toUpperCase().replace(/\s/g, '');
  const dashAt = typed.indexOf('-');
  const chars = typed.replace(/-/g, '');
  if (CLASS_CODE.test(chars)) return 'class';
  if (chars.length !== CODE_LENGTH) return null;

  const looksPupil = PUPIL_CODE.test(chars) && !chars.endsWith('00');
  const room = decodeRoomCode(chars);
  if (dashAt === 6) return looksPupil ? 'pupil' : null;
  if (room && dashAt === 4) return 'lan';
  // Without a dash an eight-character code that fits both is a room code only for a private address.
  if (looksPupil && !(room && isPrivateIpv4(room.ip))) return 'pupil';
  return room ? 'lan' : null;
}

const KIND_HINTS: Readonly<Record<CodeKind, string>> = {
  class: 'kód triedy',
  pupil: 'tvoj osobný kód',
  lan: 'kód učebne',
};

function charactersWord(count: number): string {
  if (count === 1) return 'znak';
  return count <= 4 ? 'znaky' : 'znakov';
}

export function codeHint(text: string): string {
  const chars = cleanCode(text);
  if (chars === '') return '';
  const kind = codeKind(text);
  if (kind) return KIND_HINTS[kind];
  const missing = 6 - chars.length;
  if (missing > 0) return `ešte ${missing} ${charactersWord(missing)}`;
  if (chars.length === 7) return 'ešte 1 číslica';
  return 'kód nesedí – skontroluj ho';
}

export function pupilCode(classCode: string, pupilNumber: number): string {
  return cleanCode(classCode) + String(pupilNumber).padStart(2, '0');
}

export function formatPupilCode(code: string): string {
  const chars = cleanCode(code);
  return chars.length === 8 ? `${chars.slice(0, 6)}-${chars.slice(6)}` : chars;
}
