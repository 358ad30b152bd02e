// The adult inbox entry that announces a new version.

import type { UpdateNotice } from '../platform/updateOffer';

export interface UpdateInboxEntry {
  id: string;
  kind: 'update';
  audience: 'all';
  title: string;
  text: string;
  /** ISO 8601 time. */
  at: string;
  read: false;
}

const NO_NOTES_TEXT = 'Podrobnosti a aktualizácia sú hore v časti Pre rodiča.';

export function updateInboxItem(notice: UpdateNotice, now: Date = new Date()): UpdateInboxEntry | null {
  if (notice.kind !== 'available') return null;
  return {
    id: `update:${notice.version}`,
    kind: 'update',
    audience: 'all',
    title: `Je nová verzia ${notice.version}`,
    text: notice.notes.length > 0 ? notice.notes.slice(0, 2).join(' ') : NO_NOTES_TEXT,
    at: now.toISOString(),
    read: false,
  };
}
