import { afterEach, describe, expect, it, vi } from 'vitest';
import { installDesktopHost, removeHosts } from './fakeHosts';
import { closeNow, onInstallOnClose, readInstallInfo, setInstallOnClose } from './updateHost';

afterEach(removeHosts);

describe('install information', () => {
  it('is null outside the desktop host', async () => {
    expect(await readInstallInfo()).toBeNull();
  });

  it('takes the host facts, never an updater, and the policy as managed', async () => {
    installDesktopHost(() => ({ perMachine: true, canElevate: false, updatesDisabled: true }));
    expect(await readInstallInfo()).toEqual({ updater: false, perMachine: true, canElevate: false, managed: true });
  });

  it('is all false without managed when the host fails', async () => {
    installDesktopHost(() => {
      throw new Error('Command install_info not found');
    });
    expect(await readInstallInfo()).toEqual({ updater: false, perMachine: false, canElevate: false });
  });
});

describe('install on close', () => {
  it('arms and disarms the host flag, ignores a failure, and does nothing elsewhere', async () => {
    await setInstallOnClose(true); // no host: nothing to call
    const host = installDesktopHost((cmd, args) => {
      if ((args as { on?: boolean }).on === false) throw new Error('busy');
      return null;
    });
    await setInstallOnClose(true);
    await expect(setInstallOnClose(false)).resolves.toBeUndefined();
    expect(host.calls).toEqual([
      { cmd: 'update_install_on_close', args: { on: true } },
      { cmd: 'update_install_on_close', args: { on: false } },
    ]);
  });

  it('calls the handler on every host event and closes through the host', async () => {
    const handler = vi.fn();
    await onInstallOnClose(handler); // no host: no subscription
    const host = installDesktopHost();
    await onInstallOnClose(handler);
    host.emit('update-install-on-close', null);
    host.emit('update-install-on-close', null);
    expect(handler).toHaveBeenCalledTimes(2);
    expect(handler).toHaveBeenCalledWith();
    await closeNow();
    expect(host.log).toEqual(['listen:update-install-on-close', 'update_close_now']);
  });
});
