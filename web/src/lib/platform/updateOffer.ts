// What the adult is told about a newer version, and what the app may do about it on this host.

import { GENITIVE_MONTHS } from '../engine/dates';
import { compareVersions } from '../help/compareVersions';
import { hostPlatform } from '../online/hostPlatform';
import { DOWNLOAD_PAGE_URL } from './siteOrigin';
import type { DownloadState } from './updateDownload';
import { isVersionText, type UpdateInfo } from './updateInfo';
import type { InstallInfo } from './updateHost';

export type UpdatePlatform = 'android' | 'ios' | 'web' | 'windows';

export type UpdateAction = 'store' | 'reload' | 'install' | 'install-admin' | 'ask-admin' | 'download';

export type UpdateNotice =
  | { kind: 'none' }
  | { kind: 'available'; version: string; notes: string[]; action: UpdateAction; url: string | null }
  | { kind: 'stale'; since: string };

const DATE_FORM = /^(\d{4})-(\d{2})-(\d{2})$/;
const STALE_AFTER_MONTHS = 6;

/** Every desktop counts as windows: the desktop host is built for it alone. */
export function updatePlatform(): UpdatePlatform {
  const platform = hostPlatform();
  return platform === 'android' || platform === 'ios' || platform === 'web' ? platform : 'windows';
}

export function versionForPlatform(info: UpdateInfo, platform: UpdatePlatform): string | null {
  if (platform === 'windows') return info.windows?.version ?? null;
  return info.version;
}

export function updateAction(platform: UpdatePlatform, install: InstallInfo | null): UpdateAction {
  if (platform === 'android' || platform === 'ios') return 'store';
  if (platform === 'web') return 'reload';
  if (install?.updater) {
    if (!install.perMachine) return 'install';
    return install.canElevate ? 'install-admin' : 'ask-admin';
  }
  return 'download';
}

export function updateNotice(
  current: string,
  platform: UpdatePlatform,
  info: UpdateInfo | null,
  install: InstallInfo | null,
  releaseDate: string,
  now: Date,
): UpdateNotice {
  if (install?.managed === true) return { kind: 'none' };
  if (info) {
    const version = versionForPlatform(info, platform);
    if (version !== null && isVersionText(current) && compareVersions(version, current) > 0) {
      return {
        kind: 'available',
        version,
        notes: [...info.notes],
        action: updateAction(platform, install),
        url: platform === 'windows' ? (info.windows?.url ?? null) : null,
      };
    }
    if (compareVersions(info.version, current) <= 0) return { kind: 'none' };
  }
  // No record, or a newer version this platform is not offered: a build this old may be left behind.
  return isReleaseStale(releaseDate, now) ? { kind: 'stale', since: releaseMonthText(releaseDate) } : { kind: 'none' };
}

export function isReleaseStale(date: string, now: Date, months = STALE_AFTER_MONTHS): boolean {
  const parts = DATE_FORM.exec(date);
  if (!parts) return false;
  // Date carries a month or day beyond the end into the next one.
  const due = new Date(Number(parts[1]), Number(parts[2]) - 1 + months, Number(parts[3]));
  return now.getTime() >= due.getTime();
}

export function releaseMonthText(date: string): string {
  const parts = DATE_FORM.exec(date);
  const month = parts ? GENITIVE_MONTHS[Number(parts[2]) - 1] : undefined;
  return parts && month ? `${month} ${parts[1]}` : '';
}

export function updateActionLabel(action: UpdateAction): string {
  switch (action) {
    case 'install':
      return 'Aktualizovať';
    case 'install-admin':
      return 'Aktualizovať (Windows si vypýta súhlas správcu)';
    case 'ask-admin':
      return 'Aktualizáciu nainštaluje správca počítača (alebo stiahnite nový balík MSI).';
    case 'download':
      return `Nový inštalátor nájdete na ${DOWNLOAD_PAGE_URL.replace(/^https?:\/\//, '')}.`;
    case 'store':
      return 'Aktualizuje sa cez obchod s aplikáciami (Google Play).';
    case 'reload':
      return 'Nová verzia sa načíta pri ďalšom spustení (alebo hneď tlačidlom).';
  }
}

export function updateStatusText(state: DownloadState, installOnClose: boolean, version: string): string | null {
  if (state === 'downloading') return `Verzia ${version} sa sťahuje na pozadí.`;
  if (state === 'ready') return `Pripravená verzia ${version}${installOnClose ? ' – nainštaluje sa pri zatvorení' : ''}`;
  return null;
}
