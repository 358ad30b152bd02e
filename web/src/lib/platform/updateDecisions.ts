// When the app may download in the background and arm install-on-close.

import type { DownloadState } from './updateDownload';
import type { UpdateNotice } from './updateOffer';
import type { UpdatePrefs } from './updatePrefs';

/** The part of the browser's connection description that tells a metered connection. */
export interface ConnectionDescription {
  saveData?: unknown;
  type?: unknown;
}

export function updateChecksOn(prefs: UpdatePrefs, managed: boolean): boolean {
  return prefs.check && !managed;
}

export function isMeteredConnection(connection: ConnectionDescription | null | undefined): boolean {
  if (!connection) return false;
  return connection.saveData === true || connection.type === 'cellular';
}

export function currentlyMetered(): boolean {
  if (typeof navigator === 'undefined') return false;
  return isMeteredConnection((navigator as { connection?: ConnectionDescription }).connection);
}

export function shouldAutoDownload(
  prefs: UpdatePrefs,
  managed: boolean,
  notice: UpdateNotice,
  state: DownloadState,
  online: boolean,
  metered: boolean,
): boolean {
  return (
    updateChecksOn(prefs, managed) &&
    prefs.installOnClose &&
    notice.kind === 'available' &&
    notice.action === 'install' &&
    state === 'idle' &&
    online &&
    !metered
  );
}

/** A child in the middle of an exercise or a class is never interrupted by an install. */
export function isUpdateBusy(screen: string, exerciseKey: string | null, inClass: boolean): boolean {
  return screen === 'home' && (exerciseKey !== null || inClass);
}

export function shouldInstallOnClose(state: DownloadState, prefs: UpdatePrefs, managed: boolean, busy: boolean): boolean {
  return state === 'ready' && prefs.installOnClose && !managed && !busy;
}

/** Whether the adult panel may promise an install on close. */
export function installsOnClose(state: DownloadState, prefs: UpdatePrefs, needsConfirm: boolean): boolean {
  return state === 'ready' && prefs.installOnClose && !needsConfirm;
}
