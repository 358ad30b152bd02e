// The desktop host's side of updating: what it knows about the installation, and install-on-close.

import { invokeHost, isDesktopHost, listenHost } from './hostBridge';

/** The installation as the page sees it. `managed` is missing when the host could not tell. */
export interface InstallInfo {
  /** The framework's updater can download and install here. */
  updater: boolean;
  perMachine: boolean;
  canElevate: boolean;
  /** A machine policy manages updates. */
  managed?: boolean;
}

interface HostInstallInfo {
  perMachine?: unknown;
  canElevate?: unknown;
  updatesDisabled?: unknown;
}

/** Null outside the desktop host. */
export async function readInstallInfo(): Promise<InstallInfo | null> {
  if (!isDesktopHost()) return null;
  try {
    const info = (await invokeHost<HostInstallInfo | null>('install_info')) ?? {};
    // This build does not download and install through the framework's updater.
    return {
      updater: false,
      perMachine: Boolean(info.perMachine),
      canElevate: Boolean(info.canElevate),
      managed: Boolean(info.updatesDisabled),
    };
  } catch {
    return { updater: false, perMachine: false, canElevate: false };
  }
}

export async function setInstallOnClose(on: boolean): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    await invokeHost('update_install_on_close', { on });
  } catch {
    // The flag stays as it was; the next change sets it again.
  }
}

/** Resolves once subscribed; the host then sends the event instead of closing the window. */
export async function onInstallOnClose(handler: () => void): Promise<void> {
  if (!isDesktopHost()) return;
  await listenHost('update-install-on-close', () => {
    void handler();
  });
}

export async function closeNow(): Promise<void> {
  await invokeHost('update_close_now');
}
