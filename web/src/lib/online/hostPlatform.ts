// The platform the page runs on, for texts and service calls that differ between them.

import { DESKTOP_BRIDGE_KEY } from '../platform/desktopBridgeKey';
import { mobileBridge } from '../platform/mobileBridge';

export type HostPlatform = 'android' | 'ios' | 'windows' | 'macos' | 'linux' | 'web';

export function hostPlatform(scope: object = globalThis): HostPlatform {
  const mobile = mobileBridge(scope)?.getPlatform?.();
  if (mobile === 'android' || mobile === 'ios') return mobile;
  const desktop = (scope as Record<string, unknown>)[DESKTOP_BRIDGE_KEY];
  if (typeof desktop !== 'object' || desktop === null) return 'web';
  const agent = (scope as { navigator?: { userAgent?: unknown } }).navigator?.userAgent;
  const text = typeof agent === 'string' ? agent : '';
  if (text.includes('Windows')) return 'windows';
  return text.includes('Mac') ? 'macos' : 'linux';
}
