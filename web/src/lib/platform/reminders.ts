// When the family is reminded to practise: at most once a day, at the chosen time on the chosen
// weekdays, and only while some child can and should still practise.

import type { HostPlatform } from '../online/hostPlatform';

export interface ReminderSettings {
  enabled: boolean;
  /** HH:MM, 00:00 to 23:59. */
  time: string;
  /** Weekdays, 1 = Monday to 7 = Sunday, ascending. */
  days: number[];
  skipIfPracticed: boolean;
}

/** One child's day so far. */
export interface ChildStatus {
  limitReached: boolean;
  practiced: boolean;
}

export type ReminderDecision = 'off' | 'not-today' | 'already' | 'not-yet' | 'too-late' | 'in-use' | 'show' | 'kids';

export type ReminderDelivery = 'system' | 'running' | 'open' | 'none';

export const DEFAULT_REMINDER_TIME = '17:00';
const WORKDAYS = [1, 2, 3, 4, 5];
export const WEEKDAY_ABBREVIATIONS = ['Po', 'Ut', 'St', 'Št', 'Pi', 'So', 'Ne'];
// The reminder still counts from the set minute to this many minutes after it.
const SHOW_WINDOW_MINUTES = 15;
const PLANNED_DAYS = 14;

export function parseReminderTime(text: unknown): number | null {
  if (typeof text !== 'string') return null;
  const parts = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(text);
  return parts ? Number(parts[1]) * 60 + Number(parts[2]) : null;
}

export function normalizeReminder(value: unknown): ReminderSettings {
  const raw = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  const days = Array.isArray(raw.days)
    ? [...new Set(raw.days.filter((day): day is number => Number.isInteger(day) && day >= 1 && day <= 7))].sort((a, b) => a - b)
    : [...WORKDAYS];
  return {
    enabled: raw.enabled === true,
    time: parseReminderTime(raw.time) === null ? DEFAULT_REMINDER_TIME : (raw.time as string),
    days,
    skipIfPracticed: raw.skipIfPracticed !== false,
  };
}

export function isoWeekday(date: Date): number {
  return date.getDay() === 0 ? 7 : date.getDay();
}

export function localDateKey(date: Date): string {
  const month = String(date.getMonth() + 1).padStart(2, '0');
  const day = String(date.getDate()).padStart(2, '0');
  return `${date.getFullYear()}-${month}-${day}`;
}

export function someChildCanPractise(kids: readonly ChildStatus[], skipIfPracticed: boolean): boolean {
  return kids.some((kid) => !kid.limitReached && !(skipIfPracticed && kid.practiced));
}

/** The set time in minutes, or null while no reminder is planned at all. */
function plannedMinutes(settings: ReminderSettings): number | null {
  if (!settings.enabled || settings.days.length === 0) return null;
  return parseReminderTime(settings.time);
}

export function reminderDecision(
  settings: ReminderSettings,
  now: Date,
  lastDay: string | null,
  inUse: boolean,
  kids: readonly ChildStatus[],
): ReminderDecision {
  const time = plannedMinutes(settings);
  if (time === null) return 'off';
  if (!settings.days.includes(isoWeekday(now))) return 'not-today';
  if (lastDay === localDateKey(now)) return 'already';
  const minutes = now.getHours() * 60 + now.getMinutes();
  if (minutes < time) return 'not-yet';
  if (minutes > time + SHOW_WINDOW_MINUTES) return 'too-late';
  if (inUse) return 'in-use';
  return someChildCanPractise(kids, settings.skipIfPracticed) ? 'show' : 'kids';
}

/** Decisions that settle the day: no second reminder comes that day. */
export function reminderClosesDay(decision: ReminderDecision): boolean {
  return decision === 'show' || decision === 'in-use' || decision === 'kids';
}

/** The coming reminder times, for a system that shows them while the app is closed. */
export function reminderTimes(
  settings: ReminderSettings,
  now: Date,
  lastDay: string | null,
  kids: readonly ChildStatus[],
  days = PLANNED_DAYS,
): Date[] {
  const time = plannedMinutes(settings);
  if (time === null) return [];
  const times: Date[] = [];
  for (let offset = 0; offset < days; offset++) {
    const at = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset, Math.floor(time / 60), time % 60);
    if (!settings.days.includes(isoWeekday(at))) continue;
    if (offset === 0) {
      const settled = lastDay === localDateKey(now);
      if (at.getTime() <= now.getTime() || settled || !someChildCanPractise(kids, settings.skipIfPracticed)) continue;
    }
    times.push(at);
  }
  return times;
}

function daysText(days: readonly number[]): string {
  const list = days.join(',');
  if (list === '1,2,3,4,5,6,7') return 'každý deň';
  if (list === WORKDAYS.join(',')) return 'cez pracovné dni';
  if (list === '6,7') return 'cez víkend';
  return days.map((day) => WEEKDAY_ABBREVIATIONS[day - 1]).join(', ');
}

export function reminderSummary(settings: ReminderSettings): string {
  if (!settings.enabled) return 'Pripomienka je vypnutá.';
  if (settings.days.length === 0) return 'Nie je vybraný žiadny deň.';
  return `Pripomienka ${daysText(settings.days)} o ${settings.time}, najviac raz za deň.`;
}

export function reminderDelivery(platform: HostPlatform, webNotifications: boolean): ReminderDelivery {
  if (platform === 'android' || platform === 'ios') return 'system';
  if (platform === 'windows' || platform === 'macos' || platform === 'linux') return 'running';
  return webNotifications ? 'open' : 'none';
}

const DELIVERY_TEXTS: Record<ReminderDelivery, string> = {
  system:
    'Pripomienku ukáže Android v zvolenom čase, aj keď je Lumor zatvorený. Pri zapnutí sa Android spýta na povolenie upozornení. Ak Lumor dva týždne neotvoríte, pripomienky samy prestanú.',
  running: 'Vo Windows príde pripomienka, len keď je Lumor spustený (stačí minimalizovaný). Keď je zatvorený, nepríde nič.',
  open: 'V prehliadači príde pripomienka, len keď je Lumor otvorený v niektorej karte. Keď je zatvorený, nepríde nič – bez servera to prehliadač nedovolí.',
  none: 'Toto zariadenie alebo prehliadač upozornenia nepodporuje.',
};

export function reminderDeliveryText(delivery: ReminderDelivery): string {
  return DELIVERY_TEXTS[delivery];
}
