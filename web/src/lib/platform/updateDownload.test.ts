import { describe, expect, it, vi } from 'vitest';
import { createUpdateDownloader, downloadUpdate, installUpdate, type DownloadEvent, type PendingUpdate } from './updateDownload';

interface Script {
  events?: DownloadEvent[];
  failDownload?: boolean;
  failInstall?: boolean;
}

function fakeUpdater(script: Script = {}) {
  let release: () => void = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  const install = vi.fn(async () => {
    if (script.failInstall) throw new Error('installer refused');
  });
  const update: PendingUpdate = {
    async download(onEvent) {
      for (const event of script.events ?? []) onEvent(event);
      await gate;
      if (script.failDownload) throw new Error('network');
    },
    install,
  };
  const check = vi.fn(async () => update);
  return { updater: { check }, check, install, release };
}

describe('downloadUpdate', () => {
  it('reports whole percents capped at 100 and shares one download between callers', async () => {
    const fake = fakeUpdater({
      events: [{ kind: 'start', total: 300 }, { kind: 'progress', chunk: 100 }, { kind: 'progress', chunk: 250 }, { kind: 'done' }],
    });
    const downloader = createUpdateDownloader(fake.updater);
    const states: string[] = [];
    downloader.onDownloadState((state, percent) => states.push(`${state}:${percent}`));
    const first: (number | null)[] = [];
    const a = downloader.downloadUpdate((percent) => first.push(percent));
    const b = downloader.downloadUpdate();
    fake.release();
    expect(await Promise.all([a, b])).toEqual(['ready', 'ready']);
    expect(fake.check).toHaveBeenCalledTimes(1);
    expect(first).toEqual([null, null, 33, 100, 100, 100]);
    expect(states.at(-1)).toBe('ready:100');

    // Ready stays ready; the callback of this call is not kept.
    const late = vi.fn();
    expect(await downloader.downloadUpdate(late)).toBe('ready');
    expect(fake.check).toHaveBeenCalledTimes(1);
    expect(await downloader.installUpdate(false)).toBe('installing');
    expect(fake.install).toHaveBeenCalledWith({ restartAfterInstall: false });
    expect(late).not.toHaveBeenCalled();
  });

  it('keeps the percent null without a total length', async () => {
    const fake = fakeUpdater({ events: [{ kind: 'start' }, { kind: 'progress', chunk: 10 }, { kind: 'progress', chunk: 10 }] });
    const downloader = createUpdateDownloader(fake.updater);
    const seen: (number | null)[] = [];
    const result = downloader.downloadUpdate((percent) => seen.push(percent));
    fake.release();
    expect(await result).toBe('ready');
    expect(seen.slice(0, -1)).toEqual([null, null, null, null]);
  });

  it('fails without retrying, and starts afresh on the next call', async () => {
    const fake = fakeUpdater({ failDownload: true });
    const downloader = createUpdateDownloader(fake.updater);
    const states: string[] = [];
    downloader.onDownloadState((state) => states.push(state));
    fake.release();
    expect(await downloader.downloadUpdate()).toBe('failed');
    expect(states).toEqual(['downloading', 'failed']);
    expect(await downloader.installUpdate(true)).toBe('none');
    expect(await downloader.downloadUpdate()).toBe('failed');
    expect(fake.check).toHaveBeenCalledTimes(2);
  });

  it('answers none, silently back at idle, when the updater finds nothing', async () => {
    const check = vi.fn(async () => null);
    const downloader = createUpdateDownloader({ check });
    const listener = vi.fn();
    downloader.onDownloadState(listener);
    expect(await downloader.downloadUpdate()).toBe('none');
    expect(await downloader.downloadAndInstall()).toBe('none');
    expect(listener).not.toHaveBeenCalled();
  });

  it('reports a failed install, and installs with a restart after downloadAndInstall', async () => {
    const broken = fakeUpdater({ failInstall: true });
    broken.release();
    const downloader = createUpdateDownloader(broken.updater);
    expect(await downloader.downloadAndInstall()).toBe('failed');

    const good = fakeUpdater();
    good.release();
    expect(await createUpdateDownloader(good.updater).downloadAndInstall()).toBe('installing');
    expect(good.install).toHaveBeenCalledWith({ restartAfterInstall: true });
  });

  it('finds nothing to download or install in this build, which does not update through the framework updater', async () => {
    expect(await downloadUpdate()).toBe('none');
    expect(await installUpdate(false)).toBe('none');
  });
});
