// The platform the page runs on, for texts and service calls that differ between them.

import { isDesktopHost } from '../platform/hostBridge';
import { mobileBridge } from '../platform/mobileBridge';

export type HostPlatform = 'android' | 'ios' | 'windows' | 'macos' | 'linux' | 'web';

export function hostPlatform(scope: object = globalThis): HostPlatform {
  const mobile = mobileBridge(scope)?.getPlatform?.();
  if (mobile === 'android' || mobile === 'ios') return mobile;
  if (!isDesktopHost(scope)) return 'web';
  const agent = (scope as { navigator?: { userAgent?: unknown } }).navigator?.userAgent;
  const text = typeof agent === 'string' ? agent : '';
  if (text.includes('Windows')) return 'windows';
  return text.includes('Mac') ? 'macos' : 'linux';
}
