// The web service's notices for adults (a planned outage, a change in the service).
import { apiClient, type ApiCall } from './apiClient';

export type ServiceNoticeKind = 'info' | 'warning';

export interface ServiceNoticeEntry {
  id: string;
  kind: ServiceNoticeKind;
  text: string;
}

const NOTICE_ID = /^[A-Za-z0-9:_-]{1,60}$/;
const TEXT_MAX = 300;
const NOTICES_MAX = 20;

function readNotice(value: unknown, audience: string): ServiceNoticeEntry | null {
  if (typeof value !== 'object' || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (raw.audience !== audience && raw.audience !== 'all') return null;
  if (typeof raw.id !== 'string' || !NOTICE_ID.test(raw.id) || typeof raw.text !== 'string') return null;
  const text = raw.text.replace(/\s+/g, ' ').trim().slice(0, TEXT_MAX);
  if (!text) return null;
  return { id: raw.id, kind: raw.kind === 'warning' ? 'warning' : 'info', text };
}

/** The first notice of the service's answer meant for the audience (or for everyone), else null. */
export function readServiceNotice(data: unknown, audience: string): ServiceNoticeEntry | null {
  const list = typeof data === 'object' && data !== null ? (data as { notices?: unknown }).notices : undefined;
  if (!Array.isArray(list)) return null;
  for (const entry of list.slice(0, NOTICES_MAX)) {
    const notice = readNotice(entry, audience);
    if (notice) return notice;
  }
  return null;
}

let call: ApiCall | undefined;

/** The current notice for the audience; null when there is none or the service cannot be reached. */
export async function currentServiceNotice(audience: string): Promise<ServiceNoticeEntry | null> {
  call ??= apiClient();
  const answer = await call('GET', `/notices?audience=${encodeURIComponent(audience)}`);
  return answer.ok ? readServiceNotice(answer.data, audience) : null;
}
