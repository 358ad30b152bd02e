// ULIDs: 48 bits of milliseconds and 80 random bits in 26 characters of Crockford base-32.

const ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const ULID_FORM = /^[0-9A-HJKMNP-TV-Z]{26}$/;

export function ulid(now: number = Date.now()): string {
  let time = '';
  let rest = Math.max(0, Math.floor(now));
  for (let i = 0; i < 10; i++) {
    time = ALPHABET[rest % 32] + time;
    rest = Math.floor(rest / 32);
  }
  // 16 characters of 5 bits each; one random byte per character keeps it simple and unbiased.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  let random = '';
  for (const byte of bytes) random += ALPHABET[byte & 31];
  return time + random;
}

export function isUlid(value: unknown): value is string {
  return typeof value === 'string' && ULID_FORM.test(value);
}
