// Plain functions over the three hosts the app runs in: the desktop host, the mobile shell and a
// plain browser. Screens call these and never look at the host themselves.

import type { HostEvent, Unlisten } from './bridgeApi';
import { DESKTOP_BRIDGE_KEY } from './desktopBridgeKey';
import { mobileBridge } from './mobileBridge';

export type { Unlisten };

/** Payload of the host's "classroom" event. */
export type ClassroomEvent =
  | { kind: 'join'; id: string }
  | { kind: 'message'; id: string; data: string }
  | { kind: 'leave'; id: string };

export interface RoomAddress {
  ip: string;
  port: number;
}

/** The answer of `classroom_start`: no ip when the computer has no private address. */
export interface StartedRoom {
  ip: string | null;
  port: number;
}

export interface ClassroomRoom extends StartedRoom {
  unlisten: Unlisten;
}

export type LockMode = 'lock' | 'watch';

export interface AwayCounter {
  leave(): void;
  back(): void;
  readonly away: boolean;
}

type BridgeApi = typeof import('./bridgeApi');

let bridgeApiLoad: Promise<BridgeApi> | undefined;

// Loaded on first use so a browser never evaluates the desktop bridge; a failed load is retried.
function bridgeApi(): Promise<BridgeApi> {
  bridgeApiLoad ??= import('./bridgeApi').catch((error: unknown) => {
    bridgeApiLoad = undefined;
    throw error;
  });
  return bridgeApiLoad;
}

/** Calls a desktop host command; rejects with the host's error text, or when there is no bridge. */
export async function invokeHost<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return (await bridgeApi()).invoke<T>(cmd, args);
}

/** Subscribes to a desktop host event; rejects when there is no bridge. */
export async function listenHost<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<Unlisten> {
  return (await bridgeApi()).listen<T>(event, handler);
}

/** Whether the desktop host's bridge is in `scope` (the page's global object unless given). */
export function isDesktopHost(scope: object | undefined = globalThis.window): boolean {
  if (!scope) return false;
  const found = (scope as Record<string, unknown>)[DESKTOP_BRIDGE_KEY];
  return typeof found === 'object' && found !== null;
}

export function isNativeMobile(): boolean {
  return mobileBridge()?.isNativePlatform?.() === true;
}

export async function startClassroomHost(onEvent: (event: ClassroomEvent) => void): Promise<ClassroomRoom> {
  // Subscribe first: a pupil may join as soon as the room is up.
  const unlisten = await listenHost<ClassroomEvent>('classroom', (event) => onEvent(event.payload));
  try {
    const address = await invokeHost<StartedRoom>('classroom_start');
    return { ip: address.ip, port: address.port, unlisten };
  } catch (error) {
    // Nobody would ever unlisten a room that did not start.
    unlisten();
    throw error;
  }
}

/** Sends `message` as JSON to one pupil, or to every pupil without `to`; answers how many were reached. */
export function sendToClassroom(message: unknown, to?: string | null): Promise<number> {
  return invokeHost<number>('classroom_send', { to: to ?? null, data: JSON.stringify(message) });
}

export async function stopClassroomHost(): Promise<void> {
  await invokeHost('classroom_stop');
}

export function lockMode(): LockMode {
  return isDesktopHost() ? 'lock' : 'watch';
}

// What was last asked for, not what the host achieved.
let focusLocked = false;

export async function setFocusLock(on: boolean): Promise<void> {
  focusLocked = on;
  if (isDesktopHost()) {
    await invokeHost('focus_lock', { on });
    return;
  }
  try {
    await setDocumentFullscreen(on);
  } catch {
    // Without a window lock, full screen is a courtesy: a refusal changes nothing for the caller.
  }
}

export function isFocusLocked(): boolean {
  return focusLocked;
}

/** Reports 0 when the child leaves and the milliseconds away (at least 1) when the child is back. */
export function awayCounter(callback: (ms: number) => void, now: () => number = Date.now): AwayCounter {
  let leftAt: number | null = null;
  return {
    leave() {
      if (leftAt !== null) return;
      leftAt = now();
      callback(0);
    },
    back() {
      if (leftAt === null) return;
      const ms = Math.max(1, now() - leftAt);
      leftAt = null;
      callback(ms);
    },
    get away() {
      return leftAt !== null;
    },
  };
}

export function trackAway(callback: (ms: number) => void, now: () => number = Date.now): () => void {
  const counter = awayCounter(callback, now);
  if (typeof window === 'undefined') return () => {};
  const doc = window.document;
  const onBlur = () => counter.leave();
  const onFocus = () => counter.back();
  const onVisibility = () => (doc.visibilityState === 'hidden' ? counter.leave() : counter.back());
  window.addEventListener('blur', onBlur);
  window.addEventListener('focus', onFocus);
  doc.addEventListener('visibilitychange', onVisibility);
  return () => {
    window.removeEventListener('blur', onBlur);
    window.removeEventListener('focus', onFocus);
    doc.removeEventListener('visibilitychange', onVisibility);
  };
}

export function canFullscreen(): boolean {
  if (isDesktopHost()) return true;
  if (isNativeMobile() || typeof document === 'undefined') return false;
  return document.fullscreenEnabled === true;
}

export async function isFullscreen(): Promise<boolean> {
  if (isDesktopHost()) return (await invokeHost<boolean>('fullscreen_get')) === true;
  return typeof document !== 'undefined' && document.fullscreenElement != null;
}

/** Never rejects: a window that stays as it was is the whole failure. */
export async function setFullscreen(on: boolean): Promise<void> {
  try {
    if (isDesktopHost()) await invokeHost('fullscreen_set', { on });
    else await setDocumentFullscreen(on, { navigationUI: 'hide' });
  } catch {
    // Swallowed by design; callers re-read the state when they need it.
  }
}

export async function toggleFullscreen(): Promise<void> {
  await setFullscreen(!(await isFullscreen()));
}

export function watchFullscreen(callback: (on: boolean) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const report = () => {
    isFullscreen().then(callback, () => callback(false));
  };
  report();
  // The desktop window resizes when it enters or leaves full screen; the document has no event there.
  const [target, type]: [EventTarget, string] = isDesktopHost()
    ? [window, 'resize']
    : [window.document, 'fullscreenchange'];
  target.addEventListener(type, report);
  return () => target.removeEventListener(type, report);
}

/** After a task: leave full screen only if the view entered it and the child does not keep it. */
export function shouldLeaveFullscreen(entered: boolean, keep: boolean): boolean {
  return entered && !keep;
}

// Each call only when the document offers it (older engines, embedded views).
async function setDocumentFullscreen(on: boolean, options?: FullscreenOptions): Promise<void> {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  const active = document.fullscreenElement != null;
  if (on && !active && typeof root?.requestFullscreen === 'function') await root.requestFullscreen(options);
  else if (!on && active && typeof document.exitFullscreen === 'function') await document.exitFullscreen();
}
