import { describe, expect, it } from 'vitest';
import { DESKTOP_BRIDGE_KEY } from '../platform/desktopBridgeKey';
import { MOBILE_BRIDGE_KEY } from '../platform/mobileBridge';
import { hostPlatform } from './hostPlatform';
import { updateInboxItem } from './updateNotice';

describe('hostPlatform', () => {
  const desktop = (userAgent: string) => ({ [DESKTOP_BRIDGE_KEY]: {}, navigator: { userAgent } });
  const mobile = (platform: string) => ({ [MOBILE_BRIDGE_KEY]: { getPlatform: (): string => platform } });
  it.each<[object, string]>([
    [mobile('android'), 'android'],
    [{ ...mobile('ios'), ...desktop('Windows') }, 'ios'],
    [mobile('web'), 'web'],
    [desktop('Mozilla/5.0 (Windows NT 10.0; Win64; x64)'), 'windows'],
    [desktop('Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)'), 'macos'],
    [desktop('Mozilla/5.0 (X11; Linux x86_64)'), 'linux'],
    [{ navigator: { userAgent: 'Windows' } }, 'web'],
  ])('%#: %s', (scope, platform) => {
    expect(hostPlatform(scope)).toBe(platform);
  });
});

describe('updateInboxItem', () => {
  const now = new Date('2027-01-20T10:00:00.000Z');
  it('announces only an available version, with its first two notes', () => {
    expect(updateInboxItem({ kind: 'stale', since: 'novembra 2026' }, now)).toBeNull();
    expect(updateInboxItem({ kind: 'available', version: '0.7.0', notes: ['A.', 'B.', 'C.'], action: 'download', url: null }, now)).toEqual({
      id: 'update:0.7.0',
      kind: 'update',
      audience: 'all',
      title: 'Je nová verzia 0.7.0',
      text: 'A. B.',
      at: '2027-01-20T10:00:00.000Z',
      read: false,
    });
    expect(updateInboxItem({ kind: 'available', version: '0.7.0', notes: [], action: 'reload', url: null }, now)?.text).toBe(
      'Podrobnosti a aktualizácia sú hore v časti Pre rodiča.',
    );
  });
});
