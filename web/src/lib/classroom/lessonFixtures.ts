// Builders shared by the lesson tests: pupils' frames as the host delivers them.
import type { ClassroomEvent } from '../platform/hostBridge';
import { applyClassroomEvent, emptyLesson, type Lesson } from './lesson';
import type { AssignMessage } from './lessonMessages';

export const PROFILE_A = '01HZX3K8R5Q2W9V7T6Y4N1M0PA';
export const PROFILE_B = '01HZX3K8R5Q2W9V7T6Y4N1M0PB';
export const ROUND_ID = '01HZX3K8R5Q2W9V7T6Y4N1M0RR';

export function frame(id: string, fields: Record<string, unknown>): ClassroomEvent {
  return { kind: 'message', id, data: JSON.stringify(fields) };
}

export function hello(id: string, name: string, words: [number, number] = [1, 2], profileId?: string): ClassroomEvent {
  return frame(id, {
    t: 'hello',
    v: 1,
    name,
    nickname: { adjective: words[0], animal: words[1] },
    ageGroup: 'cyklus1',
    ...(profileId ? { profileId } : {}),
  });
}

export function finished(id: string, fields: Record<string, unknown> = {}): ClassroomEvent {
  return frame(id, {
    t: 'finished',
    exerciseKey: 'math:add',
    tasks: 10,
    first: 8,
    retry: 1,
    wrong: 1,
    percent: 85,
    grade: 2,
    durationMs: 60_000,
    ...fields,
  });
}

export const leave = (id: string): ClassroomEvent => ({ kind: 'leave', id });

export function assign(fields: Partial<AssignMessage> = {}): AssignMessage {
  return { t: 'assign', exerciseKey: 'math:add', count: 10, seed: 42, minutes: 15, ...fields };
}

/** Applies the events in order, the first at `now`, each next one a millisecond later. */
export function play(events: ClassroomEvent[], lesson: Lesson = emptyLesson(), now = 1000): Lesson {
  return events.reduce((current, event, i) => applyClassroomEvent(current, event, now + i), lesson);
}
