// The backup file `lumor-zaloha` version 2: the family's profiles, rounds and shared settings.

import { cleanRound } from '../engine/roundRecord';
import { APP_VERSION } from './build';
import { cleanProfile, type Profile } from './profiles';
import type { Round } from './records';
import type { RepositorySnapshot } from './repository';
import type { StoreEntry } from './storage';

export const BACKUP_FORMAT = 'lumor-zaloha';
export const BACKUP_VERSION = 2;

export interface BackupFile {
  format: typeof BACKUP_FORMAT;
  version: typeof BACKUP_VERSION;
  app: string;
  /** ISO time. */
  createdAt: string;
  deviceId: string;
  profiles: Profile[];
  rounds: Round[];
  /** Entries of the store "meta" as [key, value] pairs. */
  meta: StoreEntry[];
}

export type BackupRead = { ok: true; backup: BackupFile } | { ok: false; error: string };

export const NOT_A_BACKUP = 'Tento súbor nie je záloha Lumora.';
export const DAMAGED_BACKUP = 'Záloha je poškodená, a tak sa nedá obnoviť. Nič sa nezmenilo.';
export const otherVersionText = (version: number): string =>
  `Toto je záloha vo verzii ${version}, ktorú tento Lumor nevie obnoviť. Nič sa nezmenilo.`;

const META_KEY_MAX = 200;

export function buildBackup(snapshot: RepositorySnapshot, deviceId: string, now: Date): BackupFile {
  return {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    app: APP_VERSION,
    createdAt: now.toISOString(),
    deviceId,
    ...snapshot,
  };
}

/** "lumor-zaloha-YYYY-MM-DD.json" with the local date. */
export function backupFileName(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${BACKUP_FORMAT}-${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}.json`;
}

/** Reads a backup file's text; anything but a whole, valid version 2 backup is refused. */
export function readBackup(text: string): BackupRead {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return { ok: false, error: NOT_A_BACKUP };
  }
  if (typeof raw !== 'object' || raw === null || (raw as Record<string, unknown>).format !== BACKUP_FORMAT) {
    return { ok: false, error: NOT_A_BACKUP };
  }
  const file = raw as Record<string, unknown>;
  if (file.version !== BACKUP_VERSION) {
    return { ok: false, error: Number.isInteger(file.version) ? otherVersionText(file.version as number) : NOT_A_BACKUP };
  }
  const profiles = cleanAll(file.profiles, cleanProfile);
  const rounds = cleanAll(file.rounds, cleanRound);
  const meta = cleanMeta(file.meta);
  if (!profiles || !rounds || !meta || typeof file.createdAt !== 'string' || Number.isNaN(Date.parse(file.createdAt))) {
    return { ok: false, error: DAMAGED_BACKUP };
  }
  return {
    ok: true,
    backup: {
      format: BACKUP_FORMAT,
      version: BACKUP_VERSION,
      app: typeof file.app === 'string' ? file.app.slice(0, 20) : '',
      createdAt: file.createdAt,
      deviceId: typeof file.deviceId === 'string' ? file.deviceId.slice(0, 64) : '',
      profiles,
      rounds,
      meta,
    },
  };
}

// One bad record refuses the whole file: a half-restored family is worse than none.
function cleanAll<T>(value: unknown, clean: (entry: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const out: T[] = [];
  for (const entry of value) {
    const item = clean(entry);
    if (item === null) return null;
    out.push(item);
  }
  return out;
}

function cleanMeta(value: unknown): StoreEntry[] | null {
  if (!Array.isArray(value)) return null;
  const entries: StoreEntry[] = [];
  for (const entry of value) {
    if (!Array.isArray(entry) || entry.length !== 2) return null;
    const [key, item] = entry as unknown[];
    if (typeof key !== 'string' || key.length === 0 || key.length > META_KEY_MAX) return null;
    entries.push([key, item]);
  }
  return entries;
}
