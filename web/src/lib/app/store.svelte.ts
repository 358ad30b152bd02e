// The one reactive store of the web application; screens read its fields and call its methods.

import { backupFileName, buildBackup, type BackupFile } from './backup';
import { cleanInbox, INBOX_META_KEY, mergeInbox, type InboxItem } from './inbox';
import { readLocal, writeLocal } from './localKeys';
import { DEFAULT_PARENT_SETTINGS, type ParentSettings } from './parentSettings';
import { placeholderProfile, type Profile } from './profiles';
import type { SettingsMap } from './records';
import { Repository } from './repository';
import type { ScreenName } from './screens';
import { MEMORY_NOTICE, memoryBackend, type OpenedStorage } from './storage';
import { isUlid, ulid } from './ulid';
import { ClassClient } from '../online/classClient';
import type { ClassMembership } from '../online/classMembership';
import type { HomeworkItem } from '../online/homework';
import { ServerApi } from '../online/serverApi';
import type { SignInPurpose, SignInReturn } from '../online/signIn';
import { updateInboxItem } from '../online/updateNotice';
import { cleanTeacherClass, TEACHER_CLASS_META_KEY, type TeacherClass } from '../teacher/teacherClass';
import { childDayStatus } from '../engine/dailyLimit';
import { APP_VERSION, RELEASE_DATE } from './build';
import { appInUse, currentReminderDelivery, scheduleReminders, showReminder } from '../platform/reminderNotices';
import {
  localDateKey,
  normalizeReminder,
  reminderClosesDay,
  reminderDecision,
  reminderTimes,
  type ChildStatus,
  type ReminderSettings,
} from '../platform/reminders';
import { checkForUpdate, runUpdateCheck } from '../platform/updateCheck';
import { currentlyMetered, isUpdateBusy, shouldAutoDownload, shouldInstallOnClose } from '../platform/updateDecisions';
import { downloadUpdate, installUpdate, onDownloadState, type DownloadState } from '../platform/updateDownload';
import { closeNow, onInstallOnClose, readInstallInfo, setInstallOnClose } from '../platform/updateHost';
import { updateNotice, updatePlatform, type UpdateNotice } from '../platform/updateOffer';
import { readInstallFailed, readUpdatePrefs, sameVersion, saveUpdatePrefs, writeInstallFailed, type UpdatePrefs } from '../platform/updatePrefs';

export interface ClassLink {
  code: string;
}

/** Class settings that a live lesson lays over the child's own. */
export interface ClassroomLayer {
  classId?: string;
  settings: SettingsMap;
}

export interface ServiceToggles {
  analytics: boolean;
}

export type AdultTheme = 'light' | 'dark';

/** Key of the component context that marks adult screens. */
export const ADULT_CONTEXT = 'lumor:adult';

const DEVICE_ID_KEY = 'device:id';
const USAGE_KEY = 'usage:counts';
const LAST_BACKUP_KEY = 'backup:lastAt';
const THEME_KEY = 'lumor:adultTheme';
const EVENT_NAME = /^[a-z0-9][a-z0-9:-]{0,59}$/;
const REMINDER_DAY_KEY = 'reminder:lastDay';
const REMINDER_TICK_MS = 60_000;
const BACKUP_WAIT_MS = 3000;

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
  /** The open child's homework not yet done. */
  openHomework = $state.raw<HomeworkItem[]>([]);
  /** No school sign-in configuration ships with this build. */
  msOn = $state(false);
  msReturn = $state.raw<SignInReturn | null>(null);
  /** Feature switches of the web service; on until the service says otherwise. */
  toggles = $state.raw<ServiceToggles>({ analytics: true });
  readonly api = new ServerApi();
  readonly homework = new ClassClient(this.api, () => this.repo?.rawStore);
  adultTheme = $state<AdultTheme>(readLocal(THEME_KEY) === 'dark' ? 'dark' : 'light');
  parent = $state.raw<ParentSettings>(DEFAULT_PARENT_SETTINGS);
  inbox = $state.raw<InboxItem[]>([]);
  updatePrefs = $state.raw<UpdatePrefs>({ check: true, installOnClose: true });
  /** The background download of a new version. */
  updateBg = $state<DownloadState>('idle');
  /** A machine policy manages updates. */
  updateManaged = $state(false);
  /** The last install on close failed while this version ran. */
  updateNeedsConfirm = $state(false);
  updateCheckedAt = $state(0);
  /** What the adult panel says about a newer version. */
  updateOffer = $state.raw<UpdateNotice>({ kind: 'none' });
  reminder = $state.raw<ReminderSettings>(normalizeReminder(null));
  reminderTimer: ReturnType<typeof setInterval> | undefined;
  private reminderPlanning = false;

  /** The open child's settings, with a live lesson's class settings laid over them while it runs. */
  get settings(): SettingsMap {
    const own = this.profile?.settings ?? {};
    return this.classroomLayer ? { ...own, ...this.classroomLayer.settings } : own;
  }

  // Read-modify-write steps on "meta" run one after another.
  private writes: Promise<unknown> = Promise.resolve();

  /** Takes the opened storage and loads the device id, settings and profiles. */
  async init(storage: OpenedStorage): Promise<void> {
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
    this.reloadHomework();
    this.reminder = normalizeReminder(this.parent.reminder);
    this.startReminder();
    // The first screen does not wait for the updater.
    this.ready = true;
    try {
      await this.startAutoUpdate();
    } catch {
      // An updater that cannot start must not keep the app from starting.
    }
    this.startBackgroundSteps();
  }

  private startBackgroundSteps(): void {
    const run = () => {
      this.checkUpdateInbox().catch(() => {
        // tried again at the next start or when the network is back
      });
    };
    run();
    if (typeof window !== 'undefined') window.addEventListener('online', run);
  }

  // The reads are independent; each one waits on the database, so they go out together.
  private async load(repo: Repository): Promise<void> {
    const [deviceId, parent, inbox, profiles] = await Promise.all([
      this.readDeviceId(repo),
      repo.parentSettings(),
      repo.rawStore.get('meta', INBOX_META_KEY),
      this.storedProfiles(repo),
    ]);
    this.deviceId = deviceId;
    this.parent = parent;
    this.inbox = cleanInbox(inbox);
    this.showProfiles(profiles);
  }

  private async readDeviceId(repo: Repository): Promise<string> {
    const stored = await repo.rawStore.get('meta', DEVICE_ID_KEY);
    if (isUlid(stored)) return stored;
    const id = ulid();
    await repo.rawStore.put('meta', DEVICE_ID_KEY, id);
    return id;
  }

  private async loadProfiles(repo: Repository): Promise<void> {
    this.showProfiles(await this.storedProfiles(repo));
  }

  private async storedProfiles(repo: Repository): Promise<Profile[]> {
    const profiles = await repo.profiles();
    if (profiles.length > 0) return profiles;
    await repo.saveProfile(placeholderProfile());
    return repo.profiles();
  }

  private showProfiles(profiles: Profile[]): void {
    const openId = this.profile?.id;
    this.profiles = profiles;
    this.profile = profiles.find((p) => p.id === openId) ?? profiles[0] ?? null;
    // Saving the open child changes nothing of its class; only another child needs its own.
    if (this.profile?.id !== openId) this.reloadHomework();
  }

  // The class screen reads the stored membership; the service is asked in the background.
  private reloadHomework(): void {
    if (this.repo) void this.loadHomework().catch(() => {});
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

  /** Reloads the open child's class membership and open homework from the class client. */
  async loadHomework(): Promise<void> {
    const profileId = this.profile?.id;
    if (!profileId) return;
    const membership = await this.homework.membership(profileId);
    if (this.profile?.id !== profileId) return;
    this.membership = membership;
    const open = membership ? await this.homework.openHomework(profileId) : [];
    if (this.profile?.id !== profileId) return;
    this.openHomework = open;
  }

  /** Starts a school-account sign-in; an error code, or null once the page is on its way. */
  async startMicrosoft(_purpose: SignInPurpose, _options: { profileId: string }): Promise<string | null> {
    return 'failed';
  }

  /** The teacher class selected on this device, or null. */
  async selectedTeacherClass(): Promise<TeacherClass | null> {
    const repo = this.repo;
    return repo ? cleanTeacherClass(await repo.rawStore.get('meta', TEACHER_CLASS_META_KEY)) : null;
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
    this.reminder = normalizeReminder(this.parent.reminder);
    this.inbox = cleanInbox(await repo.rawStore.get('meta', INBOX_META_KEY));
    await this.loadProfiles(repo);
    await this.planReminder().catch(() => {});
  }

  startReminder(): void {
    if (typeof window === 'undefined' || this.reminderTimer !== undefined || this.reminderPlanning) return;
    const delivery = currentReminderDelivery();
    if (delivery === 'system') {
      this.reminderPlanning = true;
      const plan = () => void this.planReminder().catch(() => {});
      plan();
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') plan();
      });
    } else if (delivery === 'running' || delivery === 'open') {
      this.reminderTimer = setInterval(() => void this.reminderTick().catch(() => {}), REMINDER_TICK_MS);
    }
  }

  async reminderTick(now: Date = new Date()): Promise<void> {
    const repo = this.repo;
    if (!repo || !this.reminder.enabled) return;
    const lastDay = await this.reminderLastDay(repo);
    const inUse = appInUse();
    // One child who can practise is a cheap stand-in; the real statuses are read only when needed.
    let decision = reminderDecision(this.reminder, now, lastDay, inUse, [{ limitReached: false, practiced: false }]);
    if (decision === 'show') decision = reminderDecision(this.reminder, now, lastDay, inUse, await this.kidsToday(now));
    if (decision === 'show') await showReminder();
    if (reminderClosesDay(decision)) await repo.rawStore.put('meta', REMINDER_DAY_KEY, localDateKey(now));
  }

  async planReminder(): Promise<void> {
    const repo = this.repo;
    if (!repo || currentReminderDelivery() !== 'system') return;
    const lastDay = await this.reminderLastDay(repo);
    const now = new Date();
    const kids = this.reminder.enabled ? await this.kidsToday(now) : [];
    await scheduleReminders(reminderTimes(this.reminder, now, lastDay, kids));
  }

  async setReminder(settings: ReminderSettings): Promise<void> {
    this.reminder = normalizeReminder(settings);
    await this.setParentSettings({ reminder: { ...this.reminder, days: [...this.reminder.days] } });
    await this.planReminder();
  }

  /** Each child's day so far, in profile order. */
  async kidsToday(now: Date = new Date()): Promise<ChildStatus[]> {
    const rounds = (await this.repo?.rounds()) ?? [];
    return this.profiles.map((profile) => childDayStatus(profile, rounds, now));
  }

  private async reminderLastDay(repo: Repository): Promise<string | null> {
    const stored = await repo.rawStore.get('meta', REMINDER_DAY_KEY);
    return typeof stored === 'string' ? stored : null;
  }

  async startAutoUpdate(): Promise<void> {
    const meta = this.requireRepo().rawStore;
    this.updatePrefs = await readUpdatePrefs(meta);
    const failed = await readInstallFailed(meta);
    this.updateNeedsConfirm = sameVersion(failed, APP_VERSION);
    // A different version means an update did happen since.
    if (failed !== null && !this.updateNeedsConfirm) await writeInstallFailed(meta, null);
    onDownloadState((state) => {
      this.updateBg = state;
    });
    if (typeof window !== 'undefined') {
      $effect.root(() => {
        $effect(() => {
          const busy = isUpdateBusy(this.screen.name, this.exerciseKey, this.inClass);
          void setInstallOnClose(shouldInstallOnClose(this.updateBg, this.updatePrefs, this.updateManaged, busy));
        });
      });
    }
    try {
      await onInstallOnClose(() => void this.installOnClose().catch(() => {}));
    } catch {
      // Without the subscription the window simply closes as usual.
    }
  }

  async checkUpdateInbox(): Promise<void> {
    const meta = this.requireRepo().rawStore;
    const platform = updatePlatform();
    const [info, install] = await Promise.all([checkForUpdate(meta, platform), readInstallInfo()]);
    const notice = updateNotice(APP_VERSION, platform, info, install, RELEASE_DATE, new Date());
    this.updateOffer = notice;
    const item = updateInboxItem(notice);
    if (item) await this.addInbox([item]);
    this.updateManaged = install?.managed ?? false;
    const online = typeof navigator === 'undefined' || navigator.onLine !== false;
    if (shouldAutoDownload(this.updatePrefs, this.updateManaged, notice, this.updateBg, online, currentlyMetered())) {
      void downloadUpdate();
    }
  }

  /** The host held back a close request because a downloaded update waits. */
  async installOnClose(): Promise<void> {
    const busy = isUpdateBusy(this.screen.name, this.exerciseKey, this.inClass);
    if (!busy && shouldInstallOnClose(this.updateBg, this.updatePrefs, this.updateManaged, busy)) {
      await Promise.race([
        this.backupNow({ leaving: true }).catch(() => false),
        new Promise((resolve) => setTimeout(resolve, BACKUP_WAIT_MS)),
      ]);
      // The installer ends the app itself.
      if ((await installUpdate(false)) === 'installing') return;
      if (this.repo) await writeInstallFailed(this.repo.rawStore, APP_VERSION).catch(() => {});
    }
    // The user asked to close the window.
    await closeNow();
  }

  async setUpdatePrefs(prefs: UpdatePrefs): Promise<void> {
    this.updatePrefs = { ...prefs };
    await saveUpdatePrefs(this.requireRepo().rawStore, prefs);
    if (prefs.check && prefs.installOnClose) await this.checkUpdateInbox().catch(() => {});
    this.updateCheckedAt = Date.now();
  }

  /** Asks the version file at once; true when it answered. Only an answer counts as checked. */
  async checkUpdateNow(): Promise<boolean> {
    const { answered } = await runUpdateCheck(this.requireRepo().rawStore, updatePlatform(), new Date(), true);
    // Without an answer the inbox would only ask the unreachable file a second time.
    if (!answered) return false;
    await this.checkUpdateInbox().catch(() => {});
    this.updateCheckedAt = Date.now();
    return true;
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
