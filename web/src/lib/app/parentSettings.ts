import { normalizeReminder, type ReminderSettings } from '../platform/reminders';

/** The adult-level settings, stored under the meta key "parent". */
export interface ParentSettings {
  /** The parent allowed counting usage statistics. */
  usageStats: boolean;
  /** Store the results of school contests on this device. */
  contestSync: boolean;
  /** The practice reminder. */
  reminder: ReminderSettings;
}

export const PARENT_META_KEY = 'parent';

export const DEFAULT_PARENT_SETTINGS: ParentSettings = { usageStats: false, contestSync: false, reminder: normalizeReminder(null) };

export function cleanParentSettings(value: unknown): ParentSettings {
  const raw = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  return {
    usageStats: raw.usageStats === true,
    contestSync: raw.contestSync === true,
    reminder: normalizeReminder(raw.reminder),
  };
}
