import { afterEach, describe, expect, it, vi } from 'vitest';
import { installDesktopHost, installMobileNotifications, installWebNotifications, removeHosts } from './fakeHosts';
import { appInUse, currentReminderDelivery, requestReminderPermission, scheduleReminders, showReminder } from './reminderNotices';

afterEach(() => {
  removeHosts();
  vi.unstubAllGlobals();
});

describe('reminders in a browser and on the desktop', () => {
  it('asks for permission only when not yet granted', async () => {
    const asked = installWebNotifications('default', 'granted');
    expect(currentReminderDelivery()).toBe('open');
    expect(await requestReminderPermission()).toBe(true);
    expect(asked.request).toHaveBeenCalledTimes(1);

    const denied = installWebNotifications('denied', 'denied');
    expect(await requestReminderPermission()).toBe(false);
    expect(denied.request).toHaveBeenCalledTimes(1);
  });

  it('shows a tagged notification in a browser, a plain one on the desktop, none without permission', async () => {
    const web = installWebNotifications('granted');
    expect(await showReminder()).toBe(true);
    expect(web.shown).toEqual([{ title: 'Lumor', options: { body: 'Čas na krátke cvičenie s Dunkou.', tag: 'lumor-pripomienka' } }]);

    installDesktopHost();
    expect(currentReminderDelivery()).toBe('running');
    const desktop = installWebNotifications('granted');
    expect(await showReminder()).toBe(true);
    expect(desktop.shown).toEqual([{ title: 'Lumor', options: { body: 'Čas na krátke cvičenie s Dunkou.' } }]);

    const refused = installWebNotifications('denied');
    expect(await showReminder()).toBe(false);
    expect(refused.shown).toEqual([]);
  });

  it('has no delivery in a browser without notifications', async () => {
    vi.stubGlobal('Notification', undefined);
    expect(currentReminderDelivery()).toBe('none');
    expect(await requestReminderPermission()).toBe(false);
    expect(await showReminder()).toBe(false);
  });

  it('counts the app as in use only while visible and focused', () => {
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    expect(appInUse()).toBe(document.visibilityState === 'visible');
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    expect(appInUse()).toBe(false);
  });
});

describe('reminders on the mobile system', () => {
  it('creates the channel once permission is given, even if that fails', async () => {
    const plugin = installMobileNotifications('granted', { failChannel: true });
    expect(await requestReminderPermission()).toBe(true);
    expect(plugin.createChannel).toHaveBeenCalledWith({
      id: 'pripomienka',
      name: 'Pripomienka',
      description: 'Pripomienka na krátke cvičenie v čase, ktorý zvolil rodič',
      importance: 3,
      visibility: 1,
    });
    const refused = installMobileNotifications('denied');
    expect(await requestReminderPermission()).toBe(false);
    expect(refused.createChannel).not.toHaveBeenCalled();
  });

  it('shows a reminder at once with id 7000', async () => {
    const plugin = installMobileNotifications('granted');
    expect(await showReminder()).toBe(true);
    expect(plugin.schedule).toHaveBeenCalledWith({
      notifications: [{ id: 7000, title: 'Lumor', body: 'Čas na krátke cvičenie s Dunkou.', channelId: 'pripomienka', autoCancel: true }],
    });
    installMobileNotifications('denied');
    expect(await showReminder()).toBe(false);
  });

  it('replaces the planned reminders with at most fourteen new ones', async () => {
    const plugin = installMobileNotifications('granted');
    const times = Array.from({ length: 16 }, (_, i) => new Date(2027, 0, 19 + i, 17));
    await scheduleReminders(times);
    expect(plugin.cancel).toHaveBeenCalledWith({ notifications: Array.from({ length: 14 }, (_, i) => ({ id: 7001 + i })) });
    const planned = plugin.schedule.mock.calls[0]![0].notifications;
    expect(planned.map((n) => n.id)).toEqual(Array.from({ length: 14 }, (_, i) => 7001 + i));
    expect(planned[0]).toMatchObject({ channelId: 'pripomienka', autoCancel: true, schedule: { at: times[0], allowWhileIdle: false, exact: false } });

    const cleared = installMobileNotifications('granted');
    await scheduleReminders([]);
    expect(cleared.cancel).toHaveBeenCalledTimes(1);
    expect(cleared.schedule).not.toHaveBeenCalled();
  });

  it('plans nothing elsewhere, and ignores a failing system', async () => {
    installWebNotifications('granted');
    await expect(scheduleReminders([new Date()])).resolves.toBeUndefined();
    const plugin = installMobileNotifications('granted');
    plugin.cancel.mockRejectedValue(new Error('gone'));
    await expect(scheduleReminders([new Date()])).resolves.toBeUndefined();
    expect(plugin.schedule).not.toHaveBeenCalled();
  });
});
