// The teacher's lesson and announce nickname as kept in the "meta" store between openings.
import { cleanNickname } from '../app/nicknames';
import type { Repository } from '../app/repository';
import type { TeacherNick } from './announce';
import type { Lesson } from './lesson';

export const LAST_LESSON_KEY = 'classroom:last';
export const TEACHER_NICK_KEY = 'classroom:teacherNick';

/** A lesson older than this belongs to another class period. */
export const RESTORE_WITHIN_MS = 4 * 60 * 60_000;

export interface SavedLesson {
  savedAt: number;
  cls: Lesson;
  className: string;
}

type MetaStore = Repository['rawStore'];

function isLesson(value: unknown): value is Lesson {
  return typeof value === 'object' && value !== null && Array.isArray((value as Lesson).students);
}

/** The stored lesson when it is recent enough to go on with; an older one is left where it is. */
export function recentLesson(value: unknown, now: number): SavedLesson | null {
  if (typeof value !== 'object' || value === null) return null;
  const { savedAt, cls, className } = value as Record<string, unknown>;
  if (typeof savedAt !== 'number' || !Number.isFinite(savedAt) || !isLesson(cls)) return null;
  if (now - savedAt > RESTORE_WITHIN_MS) return null;
  return { savedAt, cls, className: typeof className === 'string' ? className : '' };
}

export async function readRecentLesson(meta: MetaStore, now: number): Promise<SavedLesson | null> {
  return recentLesson(await meta.get('meta', LAST_LESSON_KEY), now);
}

export function saveLesson(meta: MetaStore, saved: SavedLesson): Promise<void> {
  return meta.put('meta', LAST_LESSON_KEY, saved);
}

export function forgetLesson(meta: MetaStore): Promise<void> {
  return meta.delete('meta', LAST_LESSON_KEY);
}

/** The stored nickname when it still names words of the lists, else null. */
export function readTeacherNick(value: unknown): TeacherNick | null {
  const nick = cleanNickname(value);
  return nick && { adjective: nick.adjective, animal: nick.animal };
}
