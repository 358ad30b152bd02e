// The one reactive store of the web application; screens read its fields and call its methods.

import { backupFileName, buildBackup, type BackupFile } from './backup';
import { cleanInbox, INBOX_META_KEY, mergeInbox, type InboxItem } from './inbox';
import { readLocal, writeLocal } from './localKeys';
import { DEFAULT_PARENT_SETTINGS, type ParentSettings } from './parentSettings';
import { placeholderProfile, type Profile } from './profiles';
import type { SettingsMap } from './records';
import { Repository } from './repository';
import type { ScreenName } from './screens';
import { MEMORY_NOTICE, memoryBackend, openStorage, type OpenedStorage } from './storage';
import { isUlid, ulid } from './ulid';

export interface ClassLink {
  code: string;
}

/** The open child's class of the web service, as its client reports it. */
export interface ClassMembership {
  code: string;
  className: string;
}

/** Class settings that a live lesson lays over the child's own. */
export interface ClassroomLayer {
  classId: string;
  settings: SettingsMap;
}

export type AdultTheme = 'light' | 'dark';

/** Key of the component context that marks adult screens. */
export const ADULT_CONTEXT = 'lumor:adult';

const DEVICE_ID_KEY = 'device:id';
const USAGE_KEY = 'usage:counts';
const LAST_BACKUP_KEY = 'backup:lastAt';
const THEME_KEY = 'lumor:adultTheme';
const EVENT_NAME = /^[a-z0-9][a-z0-9:-]{0,59}$/;

type UsageCounts = Record<string, number>;

function cleanUsageCounts(value: unknown): UsageCounts {
  const counts: UsageCounts = {};
  if (typeof value !== 'object' || value === null) return counts;
  for (const [name, count] of Object.entries(value)) {
    if (EVENT_NAME.test(name) && Number.isInteger(count) && count > 0) counts[name] = count;
  }
  return counts;
}

export class AppState {
  /** Absent until storage is open. */
  repo = $state.raw<Repository | undefined>(undefined);
  /** Shown while the data lives only in memory. */
  storageNotice = $state<string | null>(null);
  ready = $state(false);
  deviceId = $state('');
  profiles = $state.raw<Profile[]>([]);
  profile = $state.raw<Profile | null>(null);
  screen = $state.raw<{ name: ScreenName }>({ name: 'home' });
  /** The exercise of the round being played, or null. */
  exerciseKey = $state<string | null>(null);
  inClass = $state(false);
  classLink = $state.raw<ClassLink | null>(null);
  membership = $state.raw<ClassMembership | null>(null);
  classroomLayer = $state.raw<ClassroomLayer | null>(null);
  adultTheme = $state<AdultTheme>(readLocal(THEME_KEY) === 'dark' ? 'dark' : 'light');
  parent = $state.raw<ParentSettings>(DEFAULT_PARENT_SETTINGS);
  inbox = $state.raw<InboxItem[]>([]);

  // Read-modify-write steps on "meta" run one after another.
  private writes: Promise<unknown> = Promise.resolve();

  /** Opens storage (or takes the given one) and loads the device id, settings and profiles. */
  async init(opened?: OpenedStorage): Promise<void> {
    const storage = opened ?? (await openStorage());
    let repo = new Repository(storage.backend);
    let notice = storage.notice;
    try {
      await this.load(repo);
    } catch {
      // A database that opens but fails to read: go on in memory rather than not start.
      repo = new Repository(memoryBackend());
      notice = MEMORY_NOTICE;
      await this.load(repo);
    }
    this.repo = repo;
    this.storageNotice = notice;
    this.ready = true;
  }

  private async load(repo: Repository): Promise<void> {
    this.deviceId = await this.readDeviceId(repo);
    this.parent = await repo.parentSettings();
    this.inbox = cleanInbox(await repo.rawStore.get('meta', INBOX_META_KEY));
    await this.loadProfiles(repo);
  }

  private async readDeviceId(repo: Repository): Promise<string> {
    const stored = await repo.rawStore.get('meta', DEVICE_ID_KEY);
    if (isUlid(stored)) return stored;
    const id = ulid();
    await repo.rawStore.put('meta', DEVICE_ID_KEY, id);
    return id;
  }

  private async loadProfiles(repo: Repository): Promise<void> {
    let profiles = await repo.profiles();
    if (profiles.length === 0) {
      await repo.saveProfile(placeholderProfile());
      profiles = await repo.profiles();
    }
    const openId = this.profile?.id;
    this.profiles = profiles;
    this.profile = profiles.find((p) => p.id === openId) ?? profiles[0] ?? null;
  }

  /** Saves a whole profile and reloads the profiles. */
  async saveProfile(profile: Profile): Promise<void> {
    const repo = this.requireRepo();
    await repo.saveProfile(profile);
    await this.loadProfiles(repo);
  }

  async setParentSettings(change: Partial<ParentSettings>): Promise<void> {
    const repo = this.requireRepo();
    const next = { ...this.parent, ...change };
    await repo.saveParentSettings(next);
    this.parent = next;
  }

  setAdultTheme(theme: AdultTheme): void {
    this.adultTheme = theme;
    writeLocal(THEME_KEY, theme);
  }

  /** Counts one usage event, only when the parent allowed statistics. They stay on this device. */
  track(name: string): void {
    const repo = this.repo;
    if (!repo || !this.parent.usageStats || !EVENT_NAME.test(name)) return;
    void this.serial(async () => {
      const counts = cleanUsageCounts(await repo.rawStore.get('meta', USAGE_KEY));
      counts[name] = (counts[name] ?? 0) + 1;
      await repo.rawStore.put('meta', USAGE_KEY, counts);
    }).catch(() => {
      // a lost count is not worth disturbing anyone
    });
  }

  async addInbox(items: readonly unknown[]): Promise<void> {
    const repo = this.requireRepo();
    await this.serial(async () => {
      const next = mergeInbox(this.inbox, items);
      await repo.rawStore.put('meta', INBOX_META_KEY, next);
      this.inbox = next;
    });
  }

  /**
   * Saves a backup file; true when it was saved. When `leaving`, a backup is made only if a round
   * was stored since the last one, so closing the app does not ask for nothing.
   */
  async backupNow({ leaving = false }: { leaving?: boolean } = {}): Promise<boolean> {
    const repo = this.requireRepo();
    const snapshot = await repo.snapshot();
    if (leaving) {
      const last = Number(await repo.rawStore.get('meta', LAST_BACKUP_KEY)) || 0;
      if (!snapshot.rounds.some((round) => Date.parse(round.occurredAt) > last)) return false;
    }
    const now = new Date();
    const { saveBackupFile } = await import('../platform/backupFile');
    const saved = await saveBackupFile(backupFileName(now), JSON.stringify(buildBackup(snapshot, this.deviceId, now)));
    if (saved) await repo.rawStore.put('meta', LAST_BACKUP_KEY, now.getTime());
    return saved;
  }

  /** Replaces the family's data with a read backup. */
  async restoreBackup(backup: BackupFile): Promise<void> {
    const repo = this.requireRepo();
    await repo.restore(backup);
    this.parent = await repo.parentSettings();
    this.inbox = cleanInbox(await repo.rawStore.get('meta', INBOX_META_KEY));
    await this.loadProfiles(repo);
  }

  private requireRepo(): Repository {
    if (!this.repo) throw new Error('storage is not open');
    return this.repo;
  }

  private serial<T>(step: () => Promise<T>): Promise<T> {
    const run = this.writes.then(step);
    this.writes = run.catch(() => undefined);
    return run;
  }
}

export const appState = new AppState();
