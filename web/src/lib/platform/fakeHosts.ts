// Test doubles of the desktop bridge and the mobile shell's bridge, installed on `window` as the
// real hosts do. Used by the platform tests only.

import { vi } from 'vitest';
import type { HostEvent, Unlisten } from './bridgeApi';
import { DESKTOP_BRIDGE_KEY } from './desktopBridgeKey';
import { MOBILE_BRIDGE_KEY, type MobileBridge } from './mobileBridge';
import { LOCAL_NOTIFICATIONS_PLUGIN, type LocalNotifications } from './reminderNotices';

export interface HostCall {
  cmd: string;
  args: unknown;
}

export interface FakeDesktopHost {
  calls: HostCall[];
  /** Commands and subscriptions in the order they reached the host ("listen:NAME" for the latter). */
  log: string[];
  emit(event: string, payload: unknown): void;
  unlistened: string[];
}

/** `answer` gives a command's result; throwing makes the host reject with that error. */
export function installDesktopHost(answer: (cmd: string, args: unknown) => unknown = () => null): FakeDesktopHost {
  const handlers = new Map<string, Set<(event: HostEvent) => void>>();
  const host: FakeDesktopHost = {
    calls: [],
    log: [],
    unlistened: [],
    emit(event, payload) {
      for (const handler of handlers.get(event) ?? []) handler({ event, payload });
    },
  };
  const bridge = {
    async invoke(cmd: string, args?: Record<string, unknown>) {
      host.calls.push({ cmd, args });
      host.log.push(cmd);
      return answer(cmd, args);
    },
    async listen(event: string, handler: (event: HostEvent) => void): Promise<Unlisten> {
      host.log.push(`listen:${event}`);
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return () => {
        set.delete(handler);
        host.unlistened.push(event);
      };
    },
  };
  setGlobal(DESKTOP_BRIDGE_KEY, bridge);
  return host;
}

export function installMobileShell(bridge: MobileBridge): void {
  setGlobal(MOBILE_BRIDGE_KEY, bridge);
}

export function removeHosts(): void {
  const scope = window as unknown as Record<string, unknown>;
  delete scope[DESKTOP_BRIDGE_KEY];
  delete scope[MOBILE_BRIDGE_KEY];
}

function setGlobal(key: string, value: unknown): void {
  (window as unknown as Record<string, unknown>)[key] = value;
}

export interface ShownNotification {
  title: string;
  options: NotificationOptions | undefined;
}

/** The page's notifications with the given permission; `answer` is what asking for it gives. */
export function installWebNotifications(permission: NotificationPermission, answer: NotificationPermission = permission) {
  const shown: ShownNotification[] = [];
  const FakeNotification = class {
    static permission = permission;
    static requestPermission = vi.fn(async () => answer);
    constructor(title: string, options?: NotificationOptions) {
      shown.push({ title, options });
    }
  };
  vi.stubGlobal('Notification', FakeNotification);
  return { shown, request: FakeNotification.requestPermission };
}

/** An Android shell whose local notifications have the given display permission. */
export function installMobileNotifications(display: string, options: { failChannel?: boolean } = {}) {
  const plugin = {
    checkPermissions: vi.fn(async () => ({ display })),
    requestPermissions: vi.fn(async () => ({ display })),
    createChannel: vi.fn(async () => {
      if (options.failChannel) throw new Error('no channels');
    }),
    schedule: vi.fn(async (_options: { notifications: Array<{ id: number; schedule?: { at: Date } }> }) => ({})),
    cancel: vi.fn(async () => {}),
  } satisfies LocalNotifications;
  installMobileShell({ isNativePlatform: () => true, getPlatform: () => 'android', Plugins: { [LOCAL_NOTIFICATIONS_PLUGIN]: plugin } });
  return plugin;
}
