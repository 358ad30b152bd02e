// Downloading a new version in the background and installing it, through the framework's updater.
// The downloaded update and its state live only as long as the page.

export type DownloadState = 'idle' | 'downloading' | 'ready' | 'failed';

export type DownloadEvent = { kind: 'start'; total?: number } | { kind: 'progress'; chunk: number } | { kind: 'done' };

export interface PendingUpdate {
  download(onEvent: (event: DownloadEvent) => void): Promise<void>;
  /** Hands over to the installer, which ends the app. */
  install(options: { restartAfterInstall: boolean }): Promise<void>;
}

export interface Updater {
  /** The update on offer, or null when there is none. */
  check(): Promise<PendingUpdate | null>;
}

export type DownloadListener = (state: DownloadState, percent: number | null) => void;
export type ProgressCallback = (percent: number | null) => void;

export interface UpdateDownloader {
  downloadUpdate(onProgress?: ProgressCallback): Promise<'ready' | 'none' | 'failed'>;
  onDownloadState(listener: DownloadListener): () => void;
  installUpdate(restart: boolean): Promise<'installing' | 'failed' | 'none'>;
  downloadAndInstall(onProgress?: ProgressCallback): Promise<'installing' | 'failed' | 'none'>;
}

export function createUpdateDownloader(updater: Updater): UpdateDownloader {
  let state: DownloadState = 'idle';
  let percent: number | null = null;
  let downloaded: PendingUpdate | null = null;
  let running: Promise<'ready' | 'none' | 'failed'> | null = null;
  const listeners = new Set<DownloadListener>();

  function notify(): void {
    for (const listener of [...listeners]) listener(state, percent);
  }

  function onDownloadState(listener: DownloadListener): () => void {
    const own = (next: DownloadState, value: number | null) => listener(next, value);
    listeners.add(own);
    return () => listeners.delete(own);
  }

  async function download(): Promise<'ready' | 'none' | 'failed'> {
    try {
      const update = await updater.check();
      if (!update) {
        state = 'idle';
        return 'none';
      }
      percent = null;
      state = 'downloading';
      notify();
      let total = 0;
      let received = 0;
      await update.download((event) => {
        if (event.kind === 'start') {
          total = typeof event.total === 'number' && event.total > 0 ? event.total : 0;
        } else if (event.kind === 'progress') {
          received += event.chunk;
          percent = total > 0 ? Math.min(100, Math.round((received / total) * 100)) : null;
        }
        notify();
      });
      downloaded = update;
      state = 'ready';
      notify();
      return 'ready';
    } catch {
      state = 'failed';
      notify();
      return 'failed';
    }
  }

  async function downloadUpdate(onProgress?: ProgressCallback): Promise<'ready' | 'none' | 'failed'> {
    const unsubscribe = onProgress ? onDownloadState((_state, value) => onProgress(value)) : () => {};
    if (state === 'ready') {
      unsubscribe();
      return 'ready';
    }
    // Concurrent callers share one download; a later call after a failure starts afresh.
    running ??= download().finally(() => {
      running = null;
    });
    try {
      return await running;
    } finally {
      unsubscribe();
    }
  }

  async function installUpdate(restart: boolean): Promise<'installing' | 'failed' | 'none'> {
    if (!downloaded) return 'none';
    try {
      await downloaded.install({ restartAfterInstall: restart });
      return 'installing';
    } catch {
      return 'failed';
    }
  }

  async function downloadAndInstall(onProgress?: ProgressCallback): Promise<'installing' | 'failed' | 'none'> {
    const result = await downloadUpdate(onProgress);
    if (result === 'none') return 'none';
    return result === 'ready' ? installUpdate(true) : 'failed';
  }

  return { downloadUpdate, onDownloadState, installUpdate, downloadAndInstall };
}

// This build does not update through the framework's updater: a check never finds an update.
const ABSENT_UPDATER: Updater = { check: async () => null };

export const { downloadUpdate, onDownloadState, installUpdate, downloadAndInstall } = createUpdateDownloader(ABSENT_UPDATER);
