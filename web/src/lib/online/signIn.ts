// Texts for the ways a school-account sign-in can fail.

export const signInErrors: Readonly<Record<string, string>> = {
  failed: 'Prihlásenie školským účtom sa nepodarilo. Skús to znova alebo napíš kód triedy.',
  cancelled: 'Prihlásenie sa zrušilo.',
  offline: 'Nie si pripojený na internet. Skús to znova, keď bude sieť.',
  'no-classes': 'Tento školský účet nie je v žiadnej triede Lumora. Napíš kód triedy.',
};

export function signInErrorText(code: string): string {
  return Object.hasOwn(signInErrors, code) ? signInErrors[code] : signInErrors.failed;
}

export type SignInPurpose = 'pupil' | 'pupil-link';

/** What a school-account sign-in brought back to the page. */
export interface SignInReturn {
  purpose: string;
  profileId?: string;
  ticket?: string;
  error?: string;
}
