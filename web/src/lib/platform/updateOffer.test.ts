import { afterEach, describe, expect, it } from 'vitest';
import { installDesktopHost, installMobileShell, removeHosts } from './fakeHosts';
import type { UpdateInfo } from './updateInfo';
import type { InstallInfo } from './updateHost';
import {
  isReleaseStale,
  releaseMonthText,
  updateAction,
  updateActionLabel,
  updateNotice,
  updatePlatform,
  updateStatusText,
  type UpdatePlatform,
} from './updateOffer';

const WINDOWS = { version: '0.7.0', url: 'https://lumor.example/lumor-0.7.0.msi', sha256: 'ab'.repeat(32) };
const INFO: UpdateInfo = { version: '0.7.0', date: '2027-01-10', notes: ['Nové úlohy'], windows: WINDOWS };
const DESKTOP: InstallInfo = { updater: false, perMachine: false, canElevate: false, managed: false };
const SOON = new Date(2027, 0, 20);
const RELEASE = '2026-11-18';

afterEach(removeHosts);

describe('updatePlatform', () => {
  it('reports the mobile platforms and a browser as they are, every desktop as windows', () => {
    expect(updatePlatform()).toBe('web');
    installDesktopHost();
    expect(updatePlatform()).toBe('windows'); // happy-dom's agent is neither Windows nor Mac
    removeHosts();
    installMobileShell({ getPlatform: () => 'ios' });
    expect(updatePlatform()).toBe('ios');
  });
});

describe('updateAction', () => {
  it.each<[UpdatePlatform, InstallInfo | null, string]>([
    ['android', null, 'store'],
    ['ios', null, 'store'],
    ['web', null, 'reload'],
    ['windows', null, 'download'],
    ['windows', DESKTOP, 'download'],
    ['windows', { ...DESKTOP, updater: true }, 'install'],
    ['windows', { ...DESKTOP, updater: true, perMachine: true, canElevate: true }, 'install-admin'],
    ['windows', { ...DESKTOP, updater: true, perMachine: true }, 'ask-admin'],
  ])('%s with %j: %s', (platform, install, action) => {
    expect(updateAction(platform, install)).toBe(action);
  });
});

describe('updateNotice', () => {
  it('offers a newer version with the platform action, the address only on windows', () => {
    expect(updateNotice('0.6.1', 'windows', INFO, DESKTOP, RELEASE, SOON)).toEqual({
      kind: 'available',
      version: '0.7.0',
      notes: ['Nové úlohy'],
      action: 'download',
      url: WINDOWS.url,
    });
    expect(updateNotice('0.6.1', 'android', INFO, null, RELEASE, SOON)).toMatchObject({ action: 'store', url: null });
  });

  it('compares numerically: 0.6.10 is newer than 0.6.1', () => {
    const info = { ...INFO, version: '0.6.10', windows: null };
    expect(updateNotice('0.6.1', 'web', info, null, RELEASE, SOON)).toMatchObject({ kind: 'available', version: '0.6.10' });
  });

  it('says nothing when updates are managed, even with a newer record, or when nothing is newer', () => {
    expect(updateNotice('0.6.1', 'windows', INFO, { ...DESKTOP, managed: true }, RELEASE, new Date(2030, 0, 1))).toEqual({ kind: 'none' });
    expect(updateNotice('0.7.0', 'web', INFO, null, RELEASE, new Date(2030, 0, 1))).toEqual({ kind: 'none' });
  });

  it('falls back to the stale test when windows is not offered the newer version, or without a record', () => {
    const noWindows = { ...INFO, windows: null };
    const late = new Date(2027, 4, 18);
    expect(updateNotice('0.6.1', 'windows', noWindows, DESKTOP, RELEASE, SOON)).toEqual({ kind: 'none' });
    expect(updateNotice('0.6.1', 'windows', noWindows, DESKTOP, RELEASE, late)).toEqual({ kind: 'stale', since: 'novembra 2026' });
    expect(updateNotice('0.6.1', 'windows', null, DESKTOP, RELEASE, late)).toEqual({ kind: 'stale', since: 'novembra 2026' });
  });
});

describe('isReleaseStale', () => {
  it.each([
    ['2026-11-18', new Date(2027, 4, 17, 23, 59, 59), false],
    ['2026-11-18', new Date(2027, 4, 18), true],
    // 31 August + 6 months carries past the end of February.
    ['2026-08-31', new Date(2027, 2, 2, 23), false],
    ['2026-08-31', new Date(2027, 2, 3), true],
    ['18.11.2026', new Date(2030, 0, 1), false],
  ])('%s at %s: %s', (date, now, stale) => {
    expect(isReleaseStale(date, now)).toBe(stale);
  });
});

describe('texts', () => {
  it('names the release month in the genitive', () => {
    expect(releaseMonthText('2026-11-18')).toBe('novembra 2026');
    expect(releaseMonthText('2027-01-02')).toBe('januára 2027');
  });

  it('labels the download with the download page without its scheme', () => {
    expect(updateActionLabel('download')).toBe('Nový inštalátor nájdete na lumor.example/stiahnut.');
    expect(updateActionLabel('install-admin')).toBe('Aktualizovať (Windows si vypýta súhlas správcu)');
  });

  it.each([
    ['downloading', true, 'Verzia 0.7.0 sa sťahuje na pozadí.'],
    ['ready', true, 'Pripravená verzia 0.7.0 – nainštaluje sa pri zatvorení'],
    ['ready', false, 'Pripravená verzia 0.7.0'],
    ['idle', true, null],
    ['failed', true, null],
  ] as const)('status while %s (install on close %s)', (state, onClose, text) => {
    expect(updateStatusText(state, onClose, '0.7.0')).toBe(text);
  });
});
