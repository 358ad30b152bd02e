// The version file the updater flow reads. It comes from the network, so nothing in it is trusted:
// anything outside its form is dropped, and nothing in it is ever run.

export interface WindowsRelease {
  version: string;
  url: string;
  sha256: string;
}

export interface UpdateInfo {
  version: string;
  /** YYYY-MM-DD, or null. */
  date: string | null;
  notes: string[];
  windows: WindowsRelease | null;
}

const VERSION_FORM = /^\d+\.\d+\.\d+$/;
const DATE_FORM = /^\d{4}-\d{2}-\d{2}$/;
const SHA256_FORM = /^[0-9a-f]{64}$/;
const NOTES_MAX = 5;
const NOTE_LENGTH_MAX = 400;

/** A version text of the form x.y.z, digits only. */
export function isVersionText(value: unknown): value is string {
  return typeof value === 'string' && VERSION_FORM.test(value);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseNotes(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((note): note is string => typeof note === 'string' && note.length >= 1 && note.length <= NOTE_LENGTH_MAX)
    .slice(0, NOTES_MAX);
}

function parseWindows(value: unknown, version: string): WindowsRelease | null {
  if (!isRecord(value)) return null;
  const { url, sha256 } = value;
  if (typeof url !== 'string' || !url.startsWith('https://')) return null;
  if (typeof sha256 !== 'string' || !SHA256_FORM.test(sha256)) return null;
  return { version: isVersionText(value.version) ? value.version : version, url, sha256 };
}

export function parseUpdateInfo(value: unknown): UpdateInfo | null {
  if (!isRecord(value) || !isVersionText(value.version)) return null;
  const { version, date } = value;
  return {
    version,
    date: typeof date === 'string' && DATE_FORM.test(date) ? date : null,
    notes: parseNotes(value.notes),
    windows: parseWindows(value.windows, version),
  };
}
