import { describe, expect, it } from 'vitest';
import { Repository } from '../app/repository';
import { memoryBackend } from '../app/storage';
import { normalizeUpdatePrefs, readInstallFailed, sameVersion, writeInstallFailed } from './updatePrefs';

describe('updater entries', () => {
  it.each([
    [null, { check: true, installOnClose: true }],
    [{ check: false, installOnClose: 'no' }, { check: false, installOnClose: true }],
    [{ check: 0, installOnClose: false }, { check: true, installOnClose: false }],
  ])('normalizes %j', (value, prefs) => {
    expect(normalizeUpdatePrefs(value)).toEqual(prefs);
  });

  it('stores a failed install, deletes it on an empty version, and matches only the same text', async () => {
    const meta = new Repository(memoryBackend()).rawStore;
    await writeInstallFailed(meta, '0.6.1');
    expect(await readInstallFailed(meta)).toBe('0.6.1');
    expect(sameVersion('0.6.1', '0.6.1')).toBe(true);
    expect(sameVersion('0.6.0', '0.6.1')).toBe(false);
    expect(sameVersion(601, '0.6.1')).toBe(false);
    await writeInstallFailed(meta, '');
    expect(await meta.get('meta', 'update:installFailed')).toBeUndefined();
    expect(await readInstallFailed(meta)).toBeNull();
  });
});
