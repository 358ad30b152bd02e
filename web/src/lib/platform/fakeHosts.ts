// Test doubles of the desktop bridge and the mobile shell's bridge, installed on `window` as the
// real hosts do. Used by the platform tests only.

import type { HostEvent, Unlisten } from './bridgeApi';
import { DESKTOP_BRIDGE_KEY } from './desktopBridgeKey';
import { MOBILE_BRIDGE_KEY, type MobileBridge } from './mobileBridge';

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
