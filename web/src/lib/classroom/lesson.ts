// The teacher's record of a live lesson and the pure steps that fold pupils' events into it.
// Every function returns a new value, or the very same one when nothing changed.
import type { Nickname } from '../app/nicknames';
import { freeNicknameNumber } from '../app/names';
import type { Round } from '../app/records';
import { roundEffort } from '../engine/roundItems';
import type { ClassroomEvent } from '../platform/hostBridge';
import {
  parsePupilMessage,
  type AssignMessage,
  type FinishedMessage,
  type HelloMessage,
  type PupilMessage,
} from './lessonMessages';

export type StudentStatus = 'waiting' | 'working' | 'done' | 'help' | 'idle' | 'offline';

export interface AwayRecord {
  count: number;
  ms: number;
  now: boolean;
}

export interface LessonStudent {
  /** Client id of the pupil's current (or last) connection; also its key in `students`. */
  id: string;
  name: string;
  nickname: Nickname;
  profileId?: string;
  status: StudentStatus;
  exerciseKey: string | null;
  done: number;
  total: number;
  first: number;
  lastSeen: number;
  result: FinishedMessage | null;
  help: boolean;
  away?: AwayRecord;
}

export interface Lesson {
  /**
   * Every pupil seen in this lesson, in order of arrival, each under its own client id (an ordered
   * map kept as a list: copying it on every event stays cheap with a full class).
   */
  students: LessonStudent[];
  assignment: AssignMessage | null;
  paused: boolean;
  endsAt: number | null;
  focus?: boolean;
}

export interface LessonCounts {
  total: number;
  working: number;
  done: number;
  help: number;
  idle: number;
  offline: number;
}

export const IDLE_AFTER_MS = 90_000;
const MINUTE_MS = 60_000;

export function emptyLesson(): Lesson {
  return { students: [], assignment: null, paused: false, endsAt: null };
}

// Where each id sits in the latest students list. The screen folds every frame into the lesson
// it got from the last one, so one list's index is enough; a list that only had one record
// replaced takes its predecessor's index over instead of walking the class again.
let indexed: { students: readonly LessonStudent[]; at: Map<string, number> } | null = null;

function indexOfStudent(students: readonly LessonStudent[], id: string): number {
  if (indexed?.students !== students) {
    const at = new Map<string, number>();
    for (let i = 0; i < students.length; i++) at.set(students[i].id, i);
    indexed = { students, at };
  }
  return indexed.at.get(id) ?? -1;
}

/** The pupil under a client id, if the lesson has one. */
export function findStudent(lesson: Lesson, id: string): LessonStudent | undefined {
  const index = indexOfStudent(lesson.students, id);
  return index < 0 ? undefined : lesson.students[index];
}

// Records are copied field by field: each frame makes the next copy from the last one, and a
// spread of a spread's result falls off the engine's fast path, costing more than the frame's parse.
function withStudents(lesson: Lesson, students: LessonStudent[]): Lesson {
  const next: Lesson = { students, assignment: lesson.assignment, paused: lesson.paused, endsAt: lesson.endsAt };
  if (lesson.focus !== undefined) next.focus = lesson.focus;
  return next;
}

function copyStudent(student: LessonStudent): LessonStudent {
  const copy: LessonStudent = {
    id: student.id,
    name: student.name,
    nickname: student.nickname,
    status: student.status,
    exerciseKey: student.exerciseKey,
    done: student.done,
    total: student.total,
    first: student.first,
    lastSeen: student.lastSeen,
    result: student.result,
    help: student.help,
  };
  if (student.profileId !== undefined) copy.profileId = student.profileId;
  if (student.away !== undefined) copy.away = student.away;
  return copy;
}

function sameStudent(a: LessonStudent, b: LessonStudent): boolean {
  if (a.lastSeen !== b.lastSeen) return false;
  const keysA = Object.keys(a) as (keyof LessonStudent)[];
  if (keysA.length !== Object.keys(b).length) return false;
  return keysA.every((key) => a[key] === b[key]);
}

function withStudentAt(lesson: Lesson, index: number, student: LessonStudent): Lesson {
  if (sameStudent(lesson.students[index], student)) return lesson;
  const students = lesson.students.slice();
  students[index] = student;
  if (indexed?.students === lesson.students && student.id === lesson.students[index].id) indexed.students = students;
  return withStudents(lesson, students);
}

function statusAfterReturn(student: LessonStudent, lesson: Lesson): StudentStatus {
  if (student.result) return 'done';
  return lesson.assignment ? 'working' : 'waiting';
}

function isEarlierRecordOf(hello: HelloMessage, student: LessonStudent): boolean {
  return (
    student.status === 'offline' &&
    student.name === hello.name &&
    student.nickname.adjective === hello.nickname.adjective &&
    student.nickname.animal === hello.nickname.animal &&
    (!hello.profileId || !student.profileId)
  );
}

/**
 * The earlier record of the pupil saying hello on connection `id`. Client ids restart at s1 in
 * every room, so in a restored lesson an offline record under this very id belongs to an earlier
 * room and is a candidate like any other; only this connection's live record is not.
 */
function findEarlierRecord(lesson: Lesson, id: string, hello: HelloMessage): LessonStudent | undefined {
  const candidates = lesson.students.filter((student) => student.id !== id || student.status === 'offline');
  const byProfile = hello.profileId && candidates.find((student) => student.profileId === hello.profileId);
  return byProfile || candidates.find((student) => isEarlierRecordOf(hello, student));
}

function freeId(students: readonly LessonStudent[], id: string): string {
  let n = 1;
  while (indexOfStudent(students, `${id}~${n}`) >= 0) n++;
  return `${id}~${n}`;
}

function newStudent(lesson: Lesson, id: string, hello: HelloMessage, others: Nickname[], now: number): LessonStudent {
  const nickname: Nickname = { adjective: hello.nickname.adjective, animal: hello.nickname.animal };
  const number = freeNicknameNumber(nickname, others);
  if (number !== undefined) nickname.number = number;
  return {
    id,
    name: hello.name,
    nickname,
    ...(hello.profileId ? { profileId: hello.profileId } : {}),
    status: lesson.assignment ? 'working' : 'waiting',
    exerciseKey: null,
    done: 0,
    total: 0,
    first: 0,
    lastSeen: now,
    result: null,
    help: false,
  };
}

function applyHello(lesson: Lesson, id: string, hello: HelloMessage, now: number): Lesson {
  const earlier = findEarlierRecord(lesson, id, hello);
  const students: LessonStudent[] = [];
  const others: Nickname[] = [];
  for (const student of lesson.students) {
    if (student === earlier) continue;
    if (student.id !== id) {
      students.push(student);
    } else if (student.status === 'offline') {
      // A pupil of an earlier room holds this id: its record keeps its place under an id of its own.
      students.push({ ...student, id: freeId(lesson.students, id) });
    } else {
      continue;
    }
    others.push(student.nickname);
  }
  if (earlier) {
    const returned: LessonStudent = { ...earlier, id, help: false, lastSeen: now };
    if (hello.profileId) returned.profileId = hello.profileId;
    returned.status = statusAfterReturn(earlier, lesson);
    students.push(returned);
  } else {
    students.push(newStudent(lesson, id, hello, others, now));
  }
  return withStudents(lesson, students);
}

function applyAway(away: AwayRecord | undefined, ms: number): AwayRecord {
  const { count, ms: total } = away ?? { count: 0, ms: 0 };
  return ms === 0 ? { count: count + 1, ms: total, now: true } : { count, ms: total + ms, now: false };
}

function applyPupilMessage(
  lesson: Lesson,
  student: LessonStudent,
  message: Exclude<PupilMessage, HelloMessage>,
  now: number,
): LessonStudent {
  const seen = copyStudent(student);
  seen.lastSeen = now;
  switch (message.t) {
    case 'progress':
      seen.exerciseKey = message.exerciseKey;
      seen.done = message.done;
      seen.total = message.total;
      seen.first = message.first;
      seen.status = student.help ? 'help' : 'working';
      return seen;
    case 'finished': {
      const assignment = lesson.assignment;
      // A late result of an earlier assignment only shows the pupil is still there.
      if (message.seed !== undefined && assignment && assignment.seed !== message.seed) return seen;
      seen.exerciseKey = message.exerciseKey;
      seen.done = message.tasks;
      seen.total = message.tasks;
      seen.first = message.first;
      seen.result = message;
      seen.status = 'done';
      seen.help = false;
      return seen;
    }
    case 'help':
      seen.help = message.on;
      seen.status = message.on ? 'help' : student.result ? 'done' : 'working';
      return seen;
    case 'away':
      seen.away = applyAway(student.away, message.ms);
      return seen;
    case 'ping':
      if (student.status === 'idle') seen.status = student.result ? 'done' : 'working';
      return seen;
  }
}

export function applyClassroomEvent(lesson: Lesson, event: ClassroomEvent, now: number): Lesson {
  if (event.kind === 'join') return lesson;
  const index = indexOfStudent(lesson.students, event.id);
  const student = index < 0 ? undefined : lesson.students[index];
  if (event.kind === 'leave') {
    return student ? withStudentAt(lesson, index, { ...student, status: 'offline', lastSeen: now }) : lesson;
  }
  const message = parsePupilMessage(event.data);
  if (!message) return lesson;
  if (message.t === 'hello') return applyHello(lesson, event.id, message, now);
  // An offline record under this id belongs to a closed connection: this one has not said hello.
  if (!student || student.status === 'offline') return lesson;
  return withStudentAt(lesson, index, applyPupilMessage(lesson, student, message, now));
}

function mapStudents(lesson: Lesson, change: (student: LessonStudent) => LessonStudent): Lesson {
  let changed = false;
  const students = lesson.students.map((student) => {
    const next = change(student);
    if (next !== student) changed = true;
    return next;
  });
  return changed ? withStudents(lesson, students) : lesson;
}

export function markIdle(lesson: Lesson, now: number): Lesson {
  return mapStudents(lesson, (student) =>
    (student.status === 'working' || student.status === 'waiting') && now - student.lastSeen > IDLE_AFTER_MS
      ? { ...student, status: 'idle' }
      : student,
  );
}

export function startAssignment(lesson: Lesson, assign: AssignMessage, now: number): Lesson {
  const started = mapStudents(lesson, (student) => {
    const reset: LessonStudent = {
      ...student,
      exerciseKey: assign.exerciseKey,
      done: 0,
      total: assign.count,
      first: 0,
      result: null,
      help: false,
    };
    if (student.status !== 'offline') {
      reset.status = 'working';
      reset.lastSeen = now;
    }
    return reset;
  });
  return {
    ...started,
    assignment: assign,
    paused: false,
    endsAt: assign.minutes === null ? null : now + assign.minutes * MINUTE_MS,
  };
}

export function extendLesson(lesson: Lesson, minutes: number, now: number): Lesson {
  const endsAt = (lesson.endsAt ?? now) + minutes * MINUTE_MS;
  return endsAt === lesson.endsAt ? lesson : { ...lesson, endsAt };
}

export function lessonCounts(lesson: Lesson): LessonCounts {
  const counts: LessonCounts = { total: 0, working: 0, done: 0, help: 0, idle: 0, offline: 0 };
  for (const { status } of lesson.students) {
    counts.total++;
    counts[status === 'waiting' ? 'working' : status]++;
  }
  return counts;
}

export function awayDurationText(ms: number): string {
  if (ms < 10_000) return 'pár sekúnd';
  if (ms < 60_000) return `${Math.round(ms / 1000)} s`;
  return `${Math.round(ms / MINUTE_MS)} min`;
}

/** A saved lesson reopened: nobody is connected yet; pupils are re-matched by their hello. */
export function restoredLesson(stored: Lesson): Lesson {
  return mapStudents(stored, (student) =>
    student.status === 'offline' && !student.help ? student : { ...student, status: 'offline', help: false },
  );
}

export function roundFromFinished(message: PupilMessage | null, deviceId: string, occurredAt: string): Round | null {
  if (message?.t !== 'finished' || !message.roundId || !message.profileId) return null;
  const round: Round = {
    id: message.roundId,
    profileId: message.profileId,
    deviceId,
    exerciseKey: message.exerciseKey,
    tasks: message.tasks,
    first: message.first,
    retry: message.retry,
    wrong: message.wrong,
    percent: message.percent,
    grade: message.grade,
    durationMs: message.durationMs,
    effort: roundEffort(message.tasks, true),
    occurredAt,
  };
  if (message.tier) round.tier = message.tier;
  return round;
}
