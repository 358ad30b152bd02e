import { describe, expect, it } from 'vitest';
import {
  installsOnClose,
  isMeteredConnection,
  isUpdateBusy,
  shouldAutoDownload,
  shouldInstallOnClose,
  updateChecksOn,
} from './updateDecisions';
import type { UpdateNotice } from './updateOffer';

const ON = { check: true, installOnClose: true };
const INSTALL: UpdateNotice = { kind: 'available', version: '0.7.0', notes: [], action: 'install', url: null };

describe('update decisions', () => {
  it('checks only when asked and not managed', () => {
    expect(updateChecksOn(ON, false)).toBe(true);
    expect(updateChecksOn(ON, true)).toBe(false);
    expect(updateChecksOn({ ...ON, check: false }, false)).toBe(false);
  });

  it.each([
    [null, false],
    [{}, false],
    [{ saveData: true }, true],
    [{ saveData: 'yes' }, false],
    [{ type: 'cellular' }, true],
    [{ type: 'wifi' }, false],
  ])('metered connection %j: %s', (connection, metered) => {
    expect(isMeteredConnection(connection)).toBe(metered);
  });

  it('downloads in the background only for an installable notice on an idle, online, unmetered device', () => {
    expect(shouldAutoDownload(ON, false, INSTALL, 'idle', true, false)).toBe(true);
    const refusals: Parameters<typeof shouldAutoDownload>[] = [
      [{ ...ON, installOnClose: false }, false, INSTALL, 'idle', true, false],
      [ON, true, INSTALL, 'idle', true, false],
      [ON, false, { ...INSTALL, action: 'download' }, 'idle', true, false],
      [ON, false, { kind: 'stale', since: 'novembra 2026' }, 'idle', true, false],
      [ON, false, INSTALL, 'failed', true, false],
      [ON, false, INSTALL, 'idle', false, false],
      [ON, false, INSTALL, 'idle', true, true],
    ];
    for (const args of refusals) expect(shouldAutoDownload(...args)).toBe(false);
  });

  it('arms install on close only for a ready update while the child is not busy', () => {
    expect(isUpdateBusy('home', 'scitanie', false)).toBe(true);
    expect(isUpdateBusy('home', null, true)).toBe(true);
    expect(isUpdateBusy('home', null, false)).toBe(false);
    expect(isUpdateBusy('parent', 'scitanie', true)).toBe(false);
    expect(shouldInstallOnClose('ready', ON, false, false)).toBe(true);
    expect(shouldInstallOnClose('ready', ON, false, true)).toBe(false);
    expect(shouldInstallOnClose('ready', ON, true, false)).toBe(false);
    expect(shouldInstallOnClose('downloading', ON, false, false)).toBe(false);
    expect(shouldInstallOnClose('ready', { ...ON, installOnClose: false }, false, false)).toBe(false);
    expect(installsOnClose('ready', ON, false)).toBe(true);
    expect(installsOnClose('ready', ON, true)).toBe(false);
  });
});
