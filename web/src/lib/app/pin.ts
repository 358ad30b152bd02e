// The adult PIN, kept only as a salted PBKDF2-SHA-256 hash in the store "meta".

export const PIN_META_KEY = 'adult:pin';
export const PIN_ITERATIONS = 600_000;
const SALT_BYTES = 16;
const HASH_BITS = 256;
const PIN_FORM = /^\d{4,8}$/;

export interface PinRecord {
  salt: string;
  hash: string;
  iterations: number;
}

export function isPinForm(pin: string): boolean {
  return PIN_FORM.test(pin);
}

export function isPinRecord(value: unknown): value is PinRecord {
  if (typeof value !== 'object' || value === null) return false;
  const { salt, hash, iterations } = value as Record<string, unknown>;
  return typeof salt === 'string' && typeof hash === 'string' && Number.isInteger(iterations) && (iterations as number) > 0;
}

function toBase64(bytes: Uint8Array): string {
  return btoa(String.fromCharCode(...bytes));
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

async function derive(pin: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<string> {
  const key = await crypto.subtle.importKey('raw', new TextEncoder().encode(pin), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, key, HASH_BITS);
  return toBase64(new Uint8Array(bits));
}

export async function makePinRecord(pin: string, iterations = PIN_ITERATIONS): Promise<PinRecord> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  return { salt: toBase64(salt), hash: await derive(pin, salt, iterations), iterations };
}

export async function pinMatches(pin: string, record: PinRecord): Promise<boolean> {
  const hash = await derive(pin, fromBase64(record.salt), record.iterations);
  let diff = hash.length ^ record.hash.length;
  for (let i = 0; i < Math.min(hash.length, record.hash.length); i++) diff |= hash.charCodeAt(i) ^ record.hash.charCodeAt(i);
  return diff === 0;
}

/** Wrong tries before the gate makes the adult wait, and how long. */
const PIN_TRIES = 5;
const PIN_WAIT_MS = 30_000;

// Kept for the page's lifetime, so closing and reopening the gate does not reset the count.
let failures = 0;
let lockedUntil = 0;

export function pinWaitLeft(now = Date.now()): number {
  return Math.max(0, lockedUntil - now);
}

export function notePinFailure(now = Date.now()): void {
  failures++;
  if (failures >= PIN_TRIES) {
    failures = 0;
    lockedUntil = now + PIN_WAIT_MS;
  }
}

export function notePinSuccess(): void {
  failures = 0;
  lockedUntil = 0;
}
