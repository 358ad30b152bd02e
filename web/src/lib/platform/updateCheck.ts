// The daily look at the version file. Every failure answers the record cached from before.

import { SITE_ORIGIN } from './siteOrigin';
import { updateChecksOn } from './updateDecisions';
import { readInstallInfo } from './updateHost';
import { parseUpdateInfo, type UpdateInfo } from './updateInfo';
import type { UpdatePlatform } from './updateOffer';
import { readUpdatePrefs, UPDATE_INFO_KEY, UPDATE_LAST_CHECK_KEY, type MetaStore } from './updatePrefs';

const DAY_MS = 86_400_000;
const VERSION_FILE_PATH = '/verzia.json';

export function versionFileUrl(platform: UpdatePlatform): string {
  // The page itself is what a browser updates, so it asks its own site.
  if (platform === 'web' && typeof location !== 'undefined' && location.origin && location.origin !== 'null') {
    return `${location.origin}${VERSION_FILE_PATH}`;
  }
  return `${SITE_ORIGIN}${VERSION_FILE_PATH}`;
}

export function updateCheckDue(last: unknown, now: number): boolean {
  if (typeof last !== 'number' || !Number.isFinite(last)) return true;
  return now < last || now - last >= DAY_MS;
}

function browserOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false;
}

/** What one check gives: the record to use, and whether the version file itself gave it. */
export interface UpdateCheck {
  info: UpdateInfo | null;
  answered: boolean;
}

export async function runUpdateCheck(
  meta: MetaStore,
  platform: UpdatePlatform,
  now: Date = new Date(),
  force = false,
): Promise<UpdateCheck> {
  let cached: UpdateInfo | null = null;
  const unanswered = () => ({ info: cached, answered: false });
  try {
    cached = parseUpdateInfo(await meta.get('meta', UPDATE_INFO_KEY));
    const [prefs, install] = await Promise.all([readUpdatePrefs(meta), readInstallInfo()]);
    if (!updateChecksOn(prefs, install?.managed === true)) return unanswered();
    const last = await meta.get('meta', UPDATE_LAST_CHECK_KEY);
    if (!force && !updateCheckDue(last, now.getTime())) return unanswered();
    if (browserOffline()) return unanswered();
    const response = await fetch(versionFileUrl(platform), {
      credentials: 'omit',
      cache: 'no-store',
      referrerPolicy: 'no-referrer',
    });
    // The last-check time stays as it was, so the next start tries again.
    if (!response.ok) return unanswered();
    const info = parseUpdateInfo(await response.json());
    await meta.put('meta', UPDATE_LAST_CHECK_KEY, now.getTime());
    if (!info) return unanswered();
    await meta.put('meta', UPDATE_INFO_KEY, info);
    return { info, answered: true };
  } catch {
    return unanswered();
  }
}

export async function checkForUpdate(
  meta: MetaStore,
  platform: UpdatePlatform,
  now: Date = new Date(),
  force = false,
): Promise<UpdateInfo | null> {
  return (await runUpdateCheck(meta, platform, now, force)).info;
}
