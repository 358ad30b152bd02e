import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { TASK_TIMERS } from '../app/taskTimers';
import { variantsOf } from '../app/testVariants';
import {
  assignMessage,
  endMessage,
  extendMessage,
  focusMessage,
  parsePupilMessage,
  parseTeacherMessage,
  pauseMessage,
  teacherTextMessage,
  welcomeMessage,
} from './lessonMessages';
import { helloMessage, progressMessage } from './pupilMessages';

const PUPIL_KINDS = ['hello', 'progress', 'finished', 'help', 'away', 'ping'];
const TEACHER_KINDS = ['welcome', 'assign', 'focus', 'pause', 'extend', 'message', 'podium', 'end'];
const FIELDS = [
  'v', 'name', 'nickname', 'ageGroup', 'profileId', 'exerciseKey', 'done', 'total', 'first', 'tasks', 'retry',
  'wrong', 'percent', 'grade', 'durationMs', 'roundId', 'items', 'tier', 'seed', 'on', 'ms', 'className',
  'classSettings', 'count', 'minutes', 'contest', 'timer', 'text', 'places', 'adjective', 'animal', 'number',
  'place', 'settings', 'classId', 'taskId', 'taskVersion', 'firstTry', 'solved', 'attempts',
];
const ULID = '01HZX3K8R5Q2W9V7T6Y4N1M0PC';

// Texts of letters, blanks and signs a child types, so that a cut never splits a character.
const typed = fc.string({ unit: fc.constantFrom(...'aAžŽčé -.:1_\t'.split('')), maxLength: 70 });

// Values near the readers' limits as often as anywhere else, and records of the messages' own fields.
const { value: fieldValue } = fc.letrec((tie) => ({
  value: fc.oneof(
    { depthSize: 'small' },
    fc.integer({ min: -2, max: 1001 }),
    fc.constantFrom(0, 1, 2, 3, 50, 51, 100, 101, 255, 999, 86_400_000, 1_000_000_000, 2.5, -0, 1e21),
    fc.double(),
    fc.boolean(),
    fc.constant(null),
    typed,
    fc.constantFrom(ULID, 'extended', 'challenge', 'choice', 'core', 'math:add', 'cls_1'),
    fc.array(tie('value'), { maxLength: 4 }),
    tie('record'),
  ),
  record: fc.dictionary(fc.constantFrom(...FIELDS), tie('value'), { maxKeys: 8 }),
}));

// A valid frame of each kind, and frames that differ from one in any of its fields, at any depth.
const ULID2 = '01HZX3K8R5Q2W9V7T6Y4N1M0PD';
const settings = { classId: 'cls_1', settings: { a: true, sloh: ['x'], b2: 3 } };
const item = { taskId: 'a:1', taskVersion: 1, firstTry: true, solved: true, attempts: 1, durationMs: 900 };
const place = (n: number) => ({ place: n, nickname: { adjective: n, animal: 2, number: 7 } });
const PUPIL_FRAMES: Record<string, unknown>[] = [
  { t: 'hello', v: 1, name: 'Anna', nickname: { adjective: 3, animal: 4 }, ageGroup: 'cyklus1', profileId: ULID },
  { t: 'progress', exerciseKey: 'math:add', done: 2, total: 10, first: 1 },
  {
    t: 'finished', exerciseKey: 'math:add', tasks: 3, first: 2, retry: 1, wrong: 0, percent: 83.3, grade: 1,
    durationMs: 45000, roundId: ULID, profileId: ULID2, items: [item, item], tier: 'extended', seed: 5,
  },
  { t: 'help', on: true },
  { t: 'away', ms: 1000 },
  { t: 'ping' },
];
const TEACHER_FRAMES: Record<string, unknown>[] = [
  { t: 'welcome', v: 1, className: '3.B', nickname: { adjective: 1, animal: 2, number: 5 }, classSettings: settings },
  {
    t: 'assign', exerciseKey: 'math:add', count: 10, seed: 7, minutes: null, contest: true, timer: 30, tier: 'choice',
    classSettings: settings,
  },
  { t: 'focus', on: false },
  { t: 'pause', on: true },
  { t: 'extend', minutes: 5 },
  { t: 'message', text: 'Ahoj' },
  { t: 'podium', places: [place(1), place(2), place(2), place(3)] },
  { t: 'end' },
];

const frameOf = (frames: Record<string, unknown>[]) =>
  fc.oneof(
    ...frames.map(({ t, ...fields }) =>
      variantsOf(fields, fieldValue, FIELDS).map((changed) => ({ ...(changed as object), t })),
    ),
  );
const pupilFrame = frameOf(PUPIL_FRAMES);
const teacherFrame = frameOf(TEACHER_FRAMES);
const anyText = fc.oneof(fc.string({ unit: 'binary' }), fc.json(), pupilFrame.map((f) => JSON.stringify(f)));

describe('the lesson message readers', () => {
  it('never throw, and answer null or a message of a kind of their own direction', () => {
    fc.assert(
      fc.property(anyText, teacherFrame, (text, frame) => {
        const pupil = parsePupilMessage(text);
        expect(pupil === null || PUPIL_KINDS.includes(pupil.t)).toBe(true);
        const teacher = parseTeacherMessage(JSON.stringify(frame));
        expect(teacher === null || TEACHER_KINDS.includes(teacher.t)).toBe(true);
        expect(parseTeacherMessage(text) === null || TEACHER_KINDS.includes(parseTeacherMessage(text)!.t)).toBe(true);
      }),
      { numRuns: 2000 },
    );
  });

  it('keep texts and lists within their limits', () => {
    fc.assert(
      fc.property(pupilFrame, teacherFrame, (pupilFields, teacherFields) => {
        const pupil = parsePupilMessage(JSON.stringify(pupilFields));
        if (pupil?.t === 'hello') {
          expect(pupil.name.length).toBeGreaterThan(0);
          expect(pupil.name.length).toBeLessThanOrEqual(20);
          expect(pupil.ageGroup.length).toBeLessThanOrEqual(20);
        }
        if (pupil?.t === 'progress' || pupil?.t === 'finished') {
          expect(pupil.exerciseKey.length).toBeLessThanOrEqual(60);
        }
        if (pupil?.t === 'finished') {
          expect(pupil.percent).toBeGreaterThanOrEqual(0);
          expect(pupil.percent).toBeLessThanOrEqual(100);
          expect((pupil.items ?? []).length).toBeLessThanOrEqual(pupil.tasks);
        }
        const teacher = parseTeacherMessage(JSON.stringify(teacherFields));
        if (teacher?.t === 'welcome') expect(teacher.className.length).toBeLessThanOrEqual(60);
        if (teacher?.t === 'message') expect(teacher.text.length).toBeLessThanOrEqual(200);
        if (teacher?.t === 'podium') expect(teacher.places.length).toBeLessThanOrEqual(3);
      }),
      { numRuns: 2000 },
    );
  });

  it('read a message they returned, sent on, as the same message', () => {
    fc.assert(
      fc.property(pupilFrame, teacherFrame, (pupilFields, teacherFields) => {
        const pupil = parsePupilMessage(JSON.stringify(pupilFields));
        if (pupil) expect(parsePupilMessage(JSON.stringify(pupil))).toEqual(pupil);
        const teacher = parseTeacherMessage(JSON.stringify(teacherFields));
        if (teacher) expect(parseTeacherMessage(JSON.stringify(teacher))).toEqual(teacher);
      }),
      { numRuns: 2000 },
    );
  });

  it('ignore keys of other names', () => {
    const otherKeys = fc.dictionary(
      fc
        .string({ minLength: 1, maxLength: 6 })
        .filter((key) => key !== 't' && key !== '__proto__' && !FIELDS.includes(key)),
      fc.jsonValue(),
      { maxKeys: 4 },
    );
    fc.assert(
      fc.property(pupilFrame, teacherFrame, otherKeys, (pupilFields, teacherFields, other) => {
        expect(parsePupilMessage(JSON.stringify({ ...other, ...pupilFields }))).toEqual(
          parsePupilMessage(JSON.stringify(pupilFields)),
        );
        expect(parseTeacherMessage(JSON.stringify({ ...other, ...teacherFields }))).toEqual(
          parseTeacherMessage(JSON.stringify(teacherFields)),
        );
      }),
    );
  });

  it('read every message the teacher writes as itself', () => {
    const assignForm = fc.record({
      exerciseKey: typed,
      count: fc.oneof(fc.double(), fc.integer({ min: -5, max: 40 })),
      seed: fc.integer({ min: 0, max: 2 ** 31 - 1 }),
      minutes: fc.oneof(fc.double(), fc.integer({ min: -5, max: 120 })),
      contest: fc.boolean(),
      timer: fc.oneof(fc.constantFrom(...TASK_TIMERS), fc.integer()),
      ageGroup: fc.constantFrom('predskolaci', 'cyklus1', 'cyklus2', 'x'),
      tier: fc.constantFrom('core', 'extended', 'challenge', 'choice'),
    } as const);
    const written = fc.oneof(
      assignForm.map(assignMessage),
      fc.boolean().map(focusMessage),
      fc.boolean().map(pauseMessage),
      fc.integer().map(extendMessage),
      fc.string({ maxLength: 300 }).map(teacherTextMessage),
      typed.map((name) => welcomeMessage(name)),
      fc.constant(endMessage()),
    );
    fc.assert(fc.property(written, (message) => {
        expect(parseTeacherMessage(JSON.stringify(message))).toEqual(message);
      }),
    );
  });

  it('read every message a pupil writes as itself', () => {
    const hello = fc
      .record({
        name: fc.string({ unit: fc.constantFrom(...'abcžŽáÁ-'.split('')), minLength: 1, maxLength: 20 }),
        nickname: fc.record({ adjective: fc.integer({ min: 0, max: 50 }), animal: fc.integer({ min: 0, max: 50 }) }),
        ageGroup: fc.string({ maxLength: 20 }),
        profileId: fc.option(fc.constant(ULID), { nil: undefined }),
      })
      .map(helloMessage);
    const counter = fc.integer({ min: 0, max: 100 });
    const progress = fc
      .tuple(fc.string({ maxLength: 60 }), fc.record({ done: counter, total: counter, first: counter }))
      .map(([key, counts]) => progressMessage(key, counts));
    fc.assert(
      fc.property(fc.oneof(hello, progress), (message) => {
        expect(parsePupilMessage(JSON.stringify(message))).toEqual(message);
      }),
    );
  });
});
