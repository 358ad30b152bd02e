import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryBackend } from '../app/storage';
import { Repository } from '../app/repository';
import { installDesktopHost, removeHosts } from './fakeHosts';
import { checkForUpdate, runUpdateCheck, updateCheckDue, versionFileUrl } from './updateCheck';

const DAY = 86_400_000;
const NOW = new Date(2027, 0, 20, 12);
const CACHED = { version: '0.6.5', date: null, notes: [], windows: null };
const FRESH = { version: '0.7.0', date: '2027-01-15', notes: ['Nové'], windows: null };

function metaStore() {
  return new Repository(memoryBackend()).rawStore;
}

function serve(response: () => Promise<Response> | Response) {
  const fetchMock = vi.fn(async (..._args: unknown[]) => response());
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

beforeEach(() => {
  vi.stubGlobal('navigator', { ...navigator, onLine: true, userAgent: 'Windows' });
});

afterEach(() => {
  vi.unstubAllGlobals();
  removeHosts();
});

describe('updateCheckDue', () => {
  it.each([
    ['never', null, true],
    ['not a number', 'yesterday', true],
    ['23 hours ago', NOW.getTime() - 23 * 3_600_000, false],
    ['24 hours ago', NOW.getTime() - DAY, true],
    ['in the future', NOW.getTime() + 60_000, true],
  ])('last check %s', (_name, last, due) => {
    expect(updateCheckDue(last, NOW.getTime())).toBe(due);
  });
});

describe('versionFileUrl', () => {
  it('asks the page own site in a browser, the product site elsewhere', () => {
    expect(versionFileUrl('web')).toBe(`${location.origin}/verzia.json`);
    expect(versionFileUrl('windows')).toBe('https://lumor.example/verzia.json');
  });
});

describe('checkForUpdate', () => {
  it('fetches once a day without credentials, caches and stamps a valid record', async () => {
    const meta = metaStore();
    await meta.put('meta', 'update:info', CACHED);
    const fetchMock = serve(() => Response.json(FRESH));
    expect(await runUpdateCheck(meta, 'android', NOW)).toEqual({ info: FRESH, answered: true });
    expect(fetchMock).toHaveBeenCalledWith('https://lumor.example/verzia.json', {
      credentials: 'omit',
      cache: 'no-store',
      referrerPolicy: 'no-referrer',
    });
    expect(await meta.get('meta', 'update:info')).toEqual(FRESH);
    expect(await meta.get('meta', 'update:lastCheck')).toBe(NOW.getTime());

    // Within the day: the cache answers without a fetch, unless forced.
    expect(await checkForUpdate(meta, 'android', new Date(NOW.getTime() + 3_600_000))).toEqual(FRESH);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await checkForUpdate(meta, 'android', new Date(NOW.getTime() + 3_600_000), true);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['an unsuccessful answer', () => new Response('no', { status: 503 }), false],
    ['a body that is not JSON', () => new Response('<html>'), false],
    ['a record of the wrong form', () => Response.json({ version: '1.0' }), true],
    ['a network failure', () => Promise.reject(new TypeError('offline')), false],
  ])('keeps the cached record after %s', async (_name, answer, stamped) => {
    const meta = metaStore();
    await meta.put('meta', 'update:info', CACHED);
    serve(answer);
    // Only a valid record counts as an answer of the version file.
    expect(await runUpdateCheck(meta, 'android', NOW)).toEqual({ info: CACHED, answered: false });
    expect(await meta.get('meta', 'update:info')).toEqual(CACHED);
    expect(await meta.get('meta', 'update:lastCheck')).toBe(stamped ? NOW.getTime() : undefined);
  });

  it('stays off the network when checks are off, updates are managed, or the browser is offline', async () => {
    const fetchMock = serve(() => Response.json(FRESH));
    const off = metaStore();
    await off.put('meta', 'update:prefs', { check: false });
    expect(await checkForUpdate(off, 'android', NOW, true)).toBeNull();

    const managed = metaStore();
    await managed.put('meta', 'update:info', FRESH);
    installDesktopHost((cmd) => (cmd === 'install_info' ? { perMachine: true, canElevate: false, updatesDisabled: true } : null));
    expect(await checkForUpdate(managed, 'windows', NOW)).toEqual(FRESH);
    removeHosts();

    vi.stubGlobal('navigator', { ...navigator, onLine: false });
    expect(await runUpdateCheck(metaStore(), 'android', NOW, true)).toEqual({ info: null, answered: false });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
