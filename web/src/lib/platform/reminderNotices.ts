// Showing the practice reminder: the mobile system's scheduled notifications, or the page's own
// notifications while the app runs (the desktop host serves the standard ones).

import { hostPlatform } from '../online/hostPlatform';
import { mobilePlugin } from './mobileBridge';
import { reminderDelivery, type ReminderDelivery } from './reminders';

interface MobileNotification {
  id: number;
  title: string;
  body: string;
  channelId: string;
  autoCancel: boolean;
  schedule?: { at: Date; allowWhileIdle: boolean; exact: boolean };
}

/** The mobile shell's local notifications. */
export interface LocalNotifications {
  checkPermissions(): Promise<{ display?: string }>;
  requestPermissions(): Promise<{ display?: string }>;
  createChannel(channel: { id: string; name: string; description: string; importance: number; visibility: number }): Promise<void>;
  schedule(options: { notifications: MobileNotification[] }): Promise<unknown>;
  cancel(options: { notifications: { id: number }[] }): Promise<void>;
}

export const LOCAL_NOTIFICATIONS_PLUGIN = 'LocalNotifications';
export const REMINDER_IDS = Array.from({ length: 14 }, (_, i) => 7001 + i);
const REMINDER_NOW_ID = 7000;
const CHANNEL = 'pripomienka';
const TAG = 'lumor-pripomienka';
const TITLE = 'Lumor';
const TEXT = 'Čas na krátke cvičenie s Dunkou.';

export function hasWebNotifications(): boolean {
  return typeof window !== 'undefined' && typeof window.Notification === 'function';
}

export function currentReminderDelivery(): ReminderDelivery {
  return reminderDelivery(hostPlatform(), hasWebNotifications());
}

/** The family is using the app just now, so a reminder would only interrupt. */
export function appInUse(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'visible' && document.hasFocus();
}

function localNotifications(): LocalNotifications {
  const plugin = mobilePlugin<LocalNotifications>(LOCAL_NOTIFICATIONS_PLUGIN);
  if (!plugin) throw new Error('local notifications are missing');
  return plugin;
}

async function mayDisplay(plugin: LocalNotifications): Promise<boolean> {
  return (await plugin.checkPermissions()).display === 'granted';
}

async function pageNotificationsAllowed(): Promise<boolean> {
  if (Notification.permission === 'granted') return true;
  return (await Notification.requestPermission()) === 'granted';
}

export async function requestReminderPermission(): Promise<boolean> {
  try {
    const delivery = currentReminderDelivery();
    if (delivery === 'running' || delivery === 'open') return await pageNotificationsAllowed();
    if (delivery !== 'system') return false;
    const plugin = localNotifications();
    if ((await plugin.requestPermissions()).display !== 'granted') return false;
    try {
      await plugin.createChannel({
        id: CHANNEL,
        name: 'Pripomienka',
        description: 'Pripomienka na krátke cvičenie v čase, ktorý zvolil rodič',
        importance: 3,
        visibility: 1,
      });
    } catch {
      // The system's default channel shows the reminder as well.
    }
    return true;
  } catch {
    return false;
  }
}

export async function showReminder(): Promise<boolean> {
  try {
    const delivery = currentReminderDelivery();
    if (delivery === 'system') {
      const plugin = localNotifications();
      if (!(await mayDisplay(plugin))) return false;
      await plugin.schedule({ notifications: [{ id: REMINDER_NOW_ID, title: TITLE, body: TEXT, channelId: CHANNEL, autoCancel: true }] });
      return true;
    }
    if (delivery !== 'running' && delivery !== 'open') return false;
    if (Notification.permission !== 'granted') return false;
    // In a browser, a newer reminder replaces an older one still on screen.
    new Notification(TITLE, delivery === 'open' ? { body: TEXT, tag: TAG } : { body: TEXT });
    return true;
  } catch {
    return false;
  }
}

export async function scheduleReminders(times: readonly Date[]): Promise<void> {
  if (currentReminderDelivery() !== 'system') return;
  try {
    const plugin = localNotifications();
    await plugin.cancel({ notifications: REMINDER_IDS.map((id) => ({ id })) });
    if (times.length === 0 || !(await mayDisplay(plugin))) return;
    await plugin.schedule({
      notifications: times.slice(0, REMINDER_IDS.length).map((at, i) => ({
        id: REMINDER_IDS[i],
        title: TITLE,
        body: TEXT,
        channelId: CHANNEL,
        autoCancel: true,
        schedule: { at, allowWhileIdle: false, exact: false },
      })),
    });
  } catch {
    // A reminder that is not planned is no reason to disturb the adult.
  }
}
