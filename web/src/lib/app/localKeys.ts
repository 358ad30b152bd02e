// Browser-storage access that never throws: storage may be switched off or full.

export function readLocal(key: `lumor:${string}`): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeLocal(key: `lumor:${string}`, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // the setting then lasts only for this session
  }
}
