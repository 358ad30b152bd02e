// The desktop host's script interface, as injected at document start. Loaded lazily by the
// modules that call the host, so a plain browser never evaluates it.

import { DESKTOP_BRIDGE_KEY } from './desktopBridgeKey';

export { DESKTOP_BRIDGE_KEY };

export type Unlisten = () => void;

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface DesktopBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<Unlisten>;
}

function bridge(): DesktopBridge {
  const found = (globalThis as Record<string, unknown>)[DESKTOP_BRIDGE_KEY] as DesktopBridge | undefined;
  if (!found) throw new Error('Lumor host bridge is missing');
  return found;
}

// The host decodes arguments from one JSON object, so a command without arguments sends {}.
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<Unlisten> {
  try {
    return bridge().listen(event, handler as (event: HostEvent) => void);
  } catch (error) {
    return Promise.reject(error);
  }
}
