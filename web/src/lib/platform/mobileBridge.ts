// The mobile shell's bridge object and the native plug-ins this app calls through it.

export interface MobileBridge {
  isNativePlatform?: () => boolean;
  getPlatform?: () => string;
  Plugins?: Record<string, unknown>;
}

export const MOBILE_BRIDGE_KEY = 'LumorMobile';

export function mobileBridge(scope: object = globalThis): MobileBridge | undefined {
  const found = (scope as Record<string, unknown>)[MOBILE_BRIDGE_KEY];
  return found && typeof found === 'object' ? (found as MobileBridge) : undefined;
}

export function mobilePlugin<T>(name: string, scope: object = globalThis): T | undefined {
  return mobileBridge(scope)?.Plugins?.[name] as T | undefined;
}
