import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  awayCounter,
  canFullscreen,
  isDesktopHost,
  isFocusLocked,
  isFullscreen,
  isNativeMobile,
  lockMode,
  sendToClassroom,
  setFocusLock,
  setFullscreen,
  shouldLeaveFullscreen,
  startClassroomHost,
  stopClassroomHost,
  toggleFullscreen,
  trackAway,
  watchFullscreen,
  type ClassroomEvent,
} from './hostBridge';
import { installDesktopHost, installMobileShell, removeHosts } from './fakeHosts';

// happy-dom has no Fullscreen API; this stands in for a browser's, refusing on request.
function fakeDocumentFullscreen(options: { enabled?: unknown; refuse?: boolean; active?: boolean } = {}) {
  let element: Element | null = options.active ? document.documentElement : null;
  const request = vi.fn(async function (this: Element) {
    if (options.refuse) throw new TypeError('Permissions check failed');
    element = this;
  });
  const exit = vi.fn(async () => {
    element = null;
  });
  define(document, 'fullscreenEnabled', { get: () => options.enabled });
  define(document, 'fullscreenElement', { get: () => element });
  define(document, 'exitFullscreen', { value: exit });
  define(document.documentElement, 'requestFullscreen', { value: request });
  return { request, exit, setActive: (on: boolean) => (element = on ? document.documentElement : null) };
}

const defined: Array<[object, string]> = [];
function define(target: object, key: string, descriptor: PropertyDescriptor) {
  Object.defineProperty(target, key, { configurable: true, ...descriptor });
  defined.push([target, key]);
}

afterEach(() => {
  removeHosts();
  for (const [target, key] of defined.splice(0)) delete (target as Record<string, unknown>)[key];
});

describe('host detection', () => {
  it.each([
    ['desktop host', () => void installDesktopHost(), { desktop: true, mobile: false, mode: 'lock', can: true }],
    [
      'mobile shell (even with document full screen enabled)',
      () => installMobileShell({ isNativePlatform: () => true, getPlatform: () => 'android' }),
      { desktop: false, mobile: true, mode: 'watch', can: false },
    ],
    [
      'mobile bridge that is not native',
      () => installMobileShell({ isNativePlatform: () => false }),
      { desktop: false, mobile: false, mode: 'watch', can: true },
    ],
    ['plain browser', () => {}, { desktop: false, mobile: false, mode: 'watch', can: true }],
  ])('%s', (_name, install, expected) => {
    fakeDocumentFullscreen({ enabled: true });
    install();
    expect({ desktop: isDesktopHost(), mobile: isNativeMobile(), mode: lockMode(), can: canFullscreen() }).toEqual(
      expected,
    );
  });

  it.each([[false], [undefined], ['true'], [1]])('a browser reporting full screen enabled as %j cannot', (enabled) => {
    fakeDocumentFullscreen({ enabled });
    expect(canFullscreen()).toBe(false);
  });
});

describe('classroom wrappers', () => {
  it('subscribes to "classroom" before starting the room and hands over payloads alone', async () => {
    const host = installDesktopHost((cmd) => (cmd === 'classroom_start' ? { ip: '192.168.1.20', port: 47821 } : null));
    const events: ClassroomEvent[] = [];
    const room = await startClassroomHost((event) => events.push(event));

    expect(host.log).toEqual(['listen:classroom', 'classroom_start']);
    expect(host.calls).toEqual([{ cmd: 'classroom_start', args: {} }]);
    expect({ ip: room.ip, port: room.port }).toEqual({ ip: '192.168.1.20', port: 47821 });

    host.emit('classroom', { kind: 'join', id: 's1' });
    host.emit('classroom', { kind: 'message', id: 's1', data: '{"t":"hello"}' });
    expect(events).toEqual([
      { kind: 'join', id: 's1' },
      { kind: 'message', id: 's1', data: '{"t":"hello"}' },
    ]);

    room.unlisten();
    host.emit('classroom', { kind: 'leave', id: 's1' });
    expect(events).toHaveLength(2);
  });

  it('passes the start failure on and ends its subscription', async () => {
    const host = installDesktopHost(() => {
      throw new Error('Sieťový režim sa nepodarilo spustiť: Address in use');
    });
    const events: ClassroomEvent[] = [];
    await expect(startClassroomHost((event) => events.push(event))).rejects.toThrow(
      'Sieťový režim sa nepodarilo spustiť: Address in use',
    );
    host.emit('classroom', { kind: 'join', id: 's1' });
    expect(events).toEqual([]);
    expect(host.unlistened).toEqual(['classroom']);
  });

  it.each([
    ['without an id sends to null', undefined, null],
    ['with null sends to null', null, null],
    ['with an id sends to it', 's2', 's2'],
  ])('classroom_send %s', async (_name, to, sentTo) => {
    const host = installDesktopHost(() => 3);
    const message = { type: 'pause', on: true, text: 'Prestávka' };
    await expect(sendToClassroom(message, to)).resolves.toBe(3);
    expect(host.calls).toEqual([{ cmd: 'classroom_send', args: { to: sentTo, data: JSON.stringify(message) } }]);
  });

  it('stops the room with classroom_stop', async () => {
    const host = installDesktopHost();
    await expect(stopClassroomHost()).resolves.toBeUndefined();
    expect(host.calls).toEqual([{ cmd: 'classroom_stop', args: {} }]);
  });

  it('rejects outside the desktop host', async () => {
    await expect(startClassroomHost(() => {})).rejects.toThrow();
    await expect(sendToClassroom('x')).rejects.toThrow();
    await expect(stopClassroomHost()).rejects.toThrow();
  });
});

describe('setFocusLock', () => {
  it('in a browser that refuses full screen resolves and records the request', async () => {
    const fullscreen = fakeDocumentFullscreen({ enabled: true, refuse: true });
    await expect(setFocusLock(true)).resolves.toBeUndefined();
    expect(isFocusLocked()).toBe(true);
    expect(fullscreen.request).toHaveBeenCalledTimes(1);
    expect(fullscreen.request.mock.contexts[0]).toBe(document.documentElement);
  });

  it('in a browser leaves full screen only when an element is in it', async () => {
    const fullscreen = fakeDocumentFullscreen({ enabled: true, active: true });
    await setFocusLock(false);
    expect(fullscreen.exit).toHaveBeenCalledTimes(1);
    await setFocusLock(false);
    expect(fullscreen.exit).toHaveBeenCalledTimes(1);
    expect(fullscreen.request).not.toHaveBeenCalled();
  });

  it('in a browser without the Fullscreen API still records the request', async () => {
    await expect(setFocusLock(true)).resolves.toBeUndefined();
    expect(isFocusLocked()).toBe(true);
  });

  it('on the desktop host sends focus_lock and passes a rejection on, already recorded', async () => {
    const host = installDesktopHost((_cmd, args) => {
      if ((args as { on: boolean }).on === false) throw new Error('window cannot be made closable');
      return null;
    });
    await setFocusLock(true);
    expect(isFocusLocked()).toBe(true);

    const unlocking = setFocusLock(false);
    expect(isFocusLocked()).toBe(false);
    await expect(unlocking).rejects.toThrow('window cannot be made closable');
    expect(isFocusLocked()).toBe(false);
    expect(host.calls).toEqual([
      { cmd: 'focus_lock', args: { on: true } },
      { cmd: 'focus_lock', args: { on: false } },
    ]);
  });
});

describe('away tracking', () => {
  function clock(start = 1_000) {
    let time = start;
    return { now: () => time, advance: (ms: number) => (time += ms) };
  }

  function setVisibility(state: DocumentVisibilityState) {
    define(document, 'visibilityState', { get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  }

  it('counts blur plus hidden as one departure and focus plus visible as one return', () => {
    const time = clock();
    const reports: number[] = [];
    const stop = trackAway((ms) => reports.push(ms), time.now);

    window.dispatchEvent(new Event('blur'));
    setVisibility('hidden');
    expect(reports).toEqual([0]);

    time.advance(4_250);
    setVisibility('visible');
    window.dispatchEvent(new Event('focus'));
    expect(reports).toEqual([0, 4_250]);
    stop();
  });

  it('ignores a return without a departure, and stops listening when removed', () => {
    const reports: number[] = [];
    const stop = trackAway((ms) => reports.push(ms), clock().now);
    window.dispatchEvent(new Event('focus'));
    setVisibility('visible');
    expect(reports).toEqual([]);

    stop();
    window.dispatchEvent(new Event('blur'));
    expect(reports).toEqual([]);
  });

  it('reports at least 1 ms, also when the clock goes back', () => {
    const time = clock();
    const reports: number[] = [];
    const counter = awayCounter((ms) => reports.push(ms), time.now);

    counter.leave();
    expect(counter.away).toBe(true);
    counter.back();
    expect(counter.away).toBe(false);

    counter.leave();
    time.advance(-500);
    counter.back();
    expect(reports).toEqual([0, 1, 0, 1]);
  });
});

describe('full screen', () => {
  it('on the desktop host reads and sets through the host, swallowing a refusal', async () => {
    let state = false;
    const host = installDesktopHost((cmd, args) => {
      if (cmd === 'fullscreen_get') return state;
      if (cmd === 'fullscreen_set' && (args as { on: boolean }).on === false) throw new Error('refused');
      state = true;
      return null;
    });
    await expect(isFullscreen()).resolves.toBe(false);
    await toggleFullscreen();
    await expect(isFullscreen()).resolves.toBe(true);
    await expect(setFullscreen(false)).resolves.toBeUndefined();
    expect(host.calls.map(({ cmd, args }) => [cmd, args])).toEqual([
      ['fullscreen_get', {}],
      ['fullscreen_get', {}],
      ['fullscreen_set', { on: true }],
      ['fullscreen_get', {}],
      ['fullscreen_set', { on: false }],
    ]);
  });

  it('in a browser requests the root element with the navigation bar hidden and never rejects', async () => {
    const refusing = fakeDocumentFullscreen({ enabled: true, refuse: true });
    await expect(setFullscreen(true)).resolves.toBeUndefined();
    expect(refusing.request).toHaveBeenCalledWith({ navigationUI: 'hide' });

    const fullscreen = fakeDocumentFullscreen({ enabled: true });
    await toggleFullscreen();
    await expect(isFullscreen()).resolves.toBe(true);
    await setFullscreen(true);
    expect(fullscreen.request).toHaveBeenCalledTimes(1);
    await toggleFullscreen();
    expect(fullscreen.exit).toHaveBeenCalledTimes(1);
    await expect(isFullscreen()).resolves.toBe(false);
  });

  it('in the mobile shell still requests the document full screen that canFullscreen denies', async () => {
    const fullscreen = fakeDocumentFullscreen({ enabled: true });
    installMobileShell({ isNativePlatform: () => true, getPlatform: () => 'android' });
    expect(canFullscreen()).toBe(false);
    await setFullscreen(true);
    expect(fullscreen.request).toHaveBeenCalledWith({ navigationUI: 'hide' });
    await expect(isFullscreen()).resolves.toBe(true);
  });

  it('without the Fullscreen API a browser is never in full screen and setting it resolves', async () => {
    await expect(isFullscreen()).resolves.toBe(false);
    await expect(setFullscreen(true)).resolves.toBeUndefined();
  });

  it('watchFullscreen on the desktop host reports at once and on every resize', async () => {
    let state: boolean | Error = false;
    installDesktopHost((cmd) => {
      if (cmd !== 'fullscreen_get') return null;
      if (state instanceof Error) throw state;
      return state;
    });
    const reports: boolean[] = [];
    const stop = watchFullscreen((on) => reports.push(on));
    await vi.waitFor(() => expect(reports).toEqual([false]));

    window.dispatchEvent(new Event('resize'));
    await vi.waitFor(() => expect(reports).toEqual([false, false]));
    state = true;
    window.dispatchEvent(new Event('resize'));
    await vi.waitFor(() => expect(reports).toEqual([false, false, true]));
    state = new Error('current webview is not a WebviewWindow');
    window.dispatchEvent(new Event('resize'));
    await vi.waitFor(() => expect(reports).toEqual([false, false, true, false]));

    stop();
    window.dispatchEvent(new Event('resize'));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(reports).toHaveLength(4);
  });

  it('watchFullscreen in a browser reports on full-screen changes, not on resizes', async () => {
    const fullscreen = fakeDocumentFullscreen({ enabled: true });
    const reports: boolean[] = [];
    const stop = watchFullscreen((on) => reports.push(on));
    await vi.waitFor(() => expect(reports).toEqual([false]));

    window.dispatchEvent(new Event('resize'));
    fullscreen.setActive(true);
    document.dispatchEvent(new Event('fullscreenchange'));
    await vi.waitFor(() => expect(reports).toEqual([false, true]));

    stop();
    document.dispatchEvent(new Event('fullscreenchange'));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(reports).toEqual([false, true]);
  });

  it.each([
    [true, false, true],
    [true, true, false],
    [false, false, false],
    [false, true, false],
  ])('shouldLeaveFullscreen(entered %s, keep %s) is %s', (entered, keep, expected) => {
    expect(shouldLeaveFullscreen(entered, keep)).toBe(expected);
  });
});
