// The open homework of a pupil's server class, as the class screen and home show it.

export interface HomeworkItem {
  id: string;
  title: string;
  teacher?: string;
  done: boolean;
}

const LIST_MAX = 200;
const TEXT_MAX = 80;

function shortText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim().slice(0, TEXT_MAX);
  return trimmed === '' ? null : trimmed;
}

export function cleanHomework(value: unknown): HomeworkItem[] {
  if (!Array.isArray(value)) return [];
  const items: HomeworkItem[] = [];
  for (const entry of value.slice(0, LIST_MAX)) {
    if (typeof entry !== 'object' || entry === null) continue;
    const raw = entry as Record<string, unknown>;
    const id = shortText(raw.id);
    const title = shortText(raw.title);
    if (!id || !title) continue;
    const item: HomeworkItem = { id, title, done: raw.done === true };
    const teacher = shortText(raw.teacher);
    if (teacher) item.teacher = teacher;
    items.push(item);
  }
  return items;
}

/** "od " and the teacher when one teacher gave all of it, else "zo školy". */
export function homeworkSource(items: readonly HomeworkItem[]): string {
  const teacher = items[0]?.teacher;
  return teacher && items.every((item) => item.teacher === teacher) ? `od ${teacher}` : 'zo školy';
}
