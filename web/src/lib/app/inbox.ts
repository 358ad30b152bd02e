/** One message for the adults, shown in their panel. */
export interface InboxItem {
  id: string;
  title: string;
  text: string;
  /** Time in ms. */
  at: number;
}

export const INBOX_META_KEY = 'inbox';
const INBOX_MAX = 50;
const TEXT_MAX = 500;

function cleanItem(value: unknown): InboxItem | null {
  if (typeof value !== 'object' || value === null) return null;
  const { id, title, text, at } = value as Record<string, unknown>;
  if (typeof id !== 'string' || !id || typeof title !== 'string' || typeof text !== 'string') return null;
  // Entries made elsewhere may carry the time as an ISO text.
  const ms = typeof at === 'string' ? Date.parse(at) : at;
  if (typeof ms !== 'number' || !Number.isFinite(ms)) return null;
  return { id: id.slice(0, 80), title: title.slice(0, 120), text: text.slice(0, TEXT_MAX), at: ms };
}

export function cleanInbox(value: unknown): InboxItem[] {
  if (!Array.isArray(value)) return [];
  return value.map(cleanItem).filter((item): item is InboxItem => item !== null).slice(0, INBOX_MAX);
}

/** New entries replace older ones with the same id; newest first, at most INBOX_MAX. */
export function mergeInbox(current: readonly InboxItem[], added: readonly unknown[]): InboxItem[] {
  const fresh = cleanInbox(added);
  const ids = new Set(fresh.map((item) => item.id));
  return [...fresh, ...current.filter((item) => !ids.has(item.id))].sort((a, b) => b.at - a.at).slice(0, INBOX_MAX);
}
