/** The counts of a played round, as its stored record and the pupil's report carry them. */
export interface RoundCounts {
  tasks: number;
  first: number;
  retry: number;
  wrong: number;
  percent: number;
  grade: number | null;
  durationMs: number;
}

/** One finished round as stored (append-only) in the repository. */
export interface Round extends RoundCounts {
  id: string;
  profileId: string;
  deviceId: string;
  exerciseKey: string;
  effort: number;
  /** Only `extended` or `challenge`; a round without a tier was played at `core`. */
  tier?: 'extended' | 'challenge';
  /** ISO 8601 time. */
  occurredAt: string;
}

export type SettingValue = boolean | number | string | string[];
export type SettingsMap = Record<string, SettingValue>;

const SETTINGS_MAX_ENTRIES = 60;
const SETTING_TEXT_MAX = 40;
const SETTING_LIST_MAX = 200;
const SETTING_KEY = /^[A-Za-z][A-Za-z0-9]{0,40}$/;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function isSettingText(value: unknown): value is string {
  return typeof value === 'string' && value.length <= SETTING_TEXT_MAX;
}

function cleanSettingValue(value: unknown): SettingValue | undefined {
  if (typeof value === 'boolean' || isSettingText(value)) return value;
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (Array.isArray(value) && value.length <= SETTING_LIST_MAX && value.every(isSettingText)) return [...value];
  return undefined;
}

/** A copy of a class settings map, or null when any entry breaks the form. */
export function cleanSettingsMap(value: unknown): SettingsMap | null {
  if (!isPlainObject(value)) return null;
  const keys = Object.keys(value);
  if (keys.length > SETTINGS_MAX_ENTRIES) return null;
  const out: SettingsMap = {};
  for (const key of keys) {
    if (!SETTING_KEY.test(key)) return null;
    const clean = cleanSettingValue(value[key]);
    if (clean === undefined) return null;
    out[key] = clean;
  }
  return out;
}
