// The teacher's class chosen on this device, whose settings a live lesson can hand to its pupils.
import { cleanSettingsMap, type SettingsMap } from '../app/records';

export interface TeacherClass {
  id: string;
  name: string;
  settings: SettingsMap;
}

export const TEACHER_CLASS_META_KEY = 'teacher:selectedClass';

const CLASS_ID = /^[A-Za-z0-9_-]{1,40}$/;
const CLASS_NAME_MAX = 40;

/** The stored selection, or null when there is none or it has lost its form. */
export function cleanTeacherClass(value: unknown): TeacherClass | null {
  if (typeof value !== 'object' || value === null) return null;
  const { id, name, settings } = value as Record<string, unknown>;
  if (typeof id !== 'string' || !CLASS_ID.test(id) || typeof name !== 'string' || !name.trim()) return null;
  const clean = cleanSettingsMap(settings ?? {});
  if (!clean) return null;
  return { id, name: name.trim().slice(0, CLASS_NAME_MAX), settings: clean };
}
