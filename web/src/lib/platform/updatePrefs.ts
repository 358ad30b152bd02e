// The updater's entries in the store's meta table.

export interface MetaStore {
  get(store: 'meta', key: string): Promise<unknown>;
  put(store: 'meta', key: string, value: unknown): Promise<void>;
  delete(store: 'meta', key: string): Promise<void>;
}

export interface UpdatePrefs {
  /** Look for updates. */
  check: boolean;
  /** Download in the background and install when the app is closed. */
  installOnClose: boolean;
}

export const UPDATE_LAST_CHECK_KEY = 'update:lastCheck';
export const UPDATE_INFO_KEY = 'update:info';
const PREFS_KEY = 'update:prefs';
const INSTALL_FAILED_KEY = 'update:installFailed';

export function normalizeUpdatePrefs(value: unknown): UpdatePrefs {
  const raw = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  return {
    check: typeof raw.check === 'boolean' ? raw.check : true,
    installOnClose: typeof raw.installOnClose === 'boolean' ? raw.installOnClose : true,
  };
}

export async function readUpdatePrefs(meta: MetaStore): Promise<UpdatePrefs> {
  return normalizeUpdatePrefs(await meta.get('meta', PREFS_KEY));
}

export async function saveUpdatePrefs(meta: MetaStore, prefs: UpdatePrefs): Promise<void> {
  await meta.put('meta', PREFS_KEY, { check: prefs.check, installOnClose: prefs.installOnClose });
}

/** The version that was running when an install on close did not start, or null. */
export async function readInstallFailed(meta: MetaStore): Promise<string | null> {
  const stored = await meta.get('meta', INSTALL_FAILED_KEY);
  return typeof stored === 'string' ? stored : null;
}

export async function writeInstallFailed(meta: MetaStore, version: string | null): Promise<void> {
  if (version) await meta.put('meta', INSTALL_FAILED_KEY, version);
  else await meta.delete('meta', INSTALL_FAILED_KEY);
}

export function sameVersion(stored: unknown, version: string): boolean {
  return typeof stored === 'string' && stored === version;
}
