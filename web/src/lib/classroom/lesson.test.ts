import { describe, expect, it } from 'vitest';
import {
  applyClassroomEvent,
  awayDurationText,
  emptyLesson,
  extendLesson,
  findStudent,
  lessonCounts,
  markIdle,
  restoredLesson,
  roundFromFinished,
  startAssignment,
  type Lesson,
  type LessonStudent,
} from './lesson';
import { PROFILE_A, PROFILE_B, ROUND_ID, assign, finished, frame, hello, leave, play } from './lessonFixtures';
import { parsePupilMessage } from './lessonMessages';
import { podiumMessage, rankResults, resultsCsv } from './lessonResults';
import { disambiguateNames } from '../app/names';
import { cleanSettingsMap } from '../app/records';
import { cleanRoundItems, obsFromLessonResults } from '../engine/roundItems';

const ids = (lesson: Lesson) => lesson.students.map((s) => s.id);
const pupil = (lesson: Lesson, id: string) => findStudent(lesson, id) as LessonStudent;

describe('applyClassroomEvent: hello', () => {
  it('adds a waiting pupil with its first name, or a working one while an assignment runs', () => {
    const lesson = play([hello('s1', '  Anna Mária ', [3, 4], PROFILE_A)], emptyLesson(), 500);
    expect(lesson.students).toEqual([
      {
        id: 's1',
        name: 'Anna',
        nickname: { adjective: 3, animal: 4 },
        profileId: PROFILE_A,
        status: 'waiting',
        exerciseKey: null,
        done: 0,
        total: 0,
        first: 0,
        lastSeen: 500,
        result: null,
        help: false,
      },
    ]);
    const assigned = startAssignment(emptyLesson(), assign(), 0);
    expect(pupil(play([hello('s1', 'Eva')], assigned), 's1').status).toBe('working');
  });

  it.each([
    ['a join', { kind: 'join', id: 's9' } as const],
    ['a hello whose name is digits only', hello('s9', '2024')],
    ['a frame that is not JSON', { kind: 'message', id: 's1', data: '{"t":' } as const],
    ['a progress from a connection without hello', frame('s9', { t: 'progress', exerciseKey: 'k', done: 1, total: 2, first: 1 })],
    ['a ping from a connection without hello', frame('s9', { t: 'ping' })],
    ['a leave of an unknown id', leave('s9')],
    ['a help outside its form', frame('s1', { t: 'help', on: 'yes' })],
  ])('%s changes nothing, not even lastSeen', (_, event) => {
    const lesson = play([hello('s1', 'Anna')]);
    expect(applyClassroomEvent(lesson, event, 99_999)).toBe(lesson);
  });

  it('numbers pupils with the same words 1, 2, 3 and keeps the numbers of those who left', () => {
    let lesson = play([hello('s1', 'Anna'), hello('s2', 'Boris'), hello('s3', 'Cyril'), hello('s4', 'Dana', [9, 9])]);
    expect(lesson.students.map((s) => s.nickname.number)).toEqual([undefined, 2, 3, undefined]);
    lesson = play([leave('s2'), leave('s1'), hello('s5', 'Eva')], lesson);
    expect(pupil(lesson, 's5').nickname).toEqual({ adjective: 1, animal: 2, number: 4 });
    expect(pupil(lesson, 's2')).toMatchObject({ status: 'offline', nickname: { number: 2 } });
  });

  it('gives a newcomer the smallest number no record holds', () => {
    const lesson = play([hello('s1', 'Anna'), hello('s2', 'Boris'), hello('s3', 'Cyril')]);
    const withGap = { ...lesson, students: lesson.students.filter((s) => s.id !== 's2') };
    expect(pupil(play([hello('s4', 'Dana')], withGap), 's4').nickname.number).toBe(2);
  });

  it('moves a pupil who reconnects with the same profileId, with its result and away counts', () => {
    let lesson = startAssignment(play([hello('s1', 'Anna', [1, 2], PROFILE_A), hello('s2', 'Boris', [5, 5])]), assign(), 0);
    lesson = play([finished('s1', { seed: 42 }), frame('s1', { t: 'away', ms: 0 }), frame('s1', { t: 'help', on: true })], lesson);
    const before = pupil(lesson, 's1');
    lesson = play([leave('s1'), hello('s3', 'Anička', [7, 7], PROFILE_A)], lesson, 5000);
    expect(ids(lesson)).toEqual(['s2', 's3']);
    expect(pupil(lesson, 's3')).toEqual({
      ...before,
      id: 's3',
      status: 'done',
      help: false,
      lastSeen: 5001,
    });
  });

  it('takes a record with the same profileId whatever its status', () => {
    const lesson = play([hello('s1', 'Anna', [1, 2], PROFILE_A), hello('s2', 'Anna', [1, 2], PROFILE_A)]);
    expect(ids(lesson)).toEqual(['s2']);
    expect(pupil(lesson, 's2').nickname.number).toBeUndefined();
  });

  it('without profileId takes over an offline record with the same name and words', () => {
    const start = startAssignment(play([hello('s1', 'Anna'), hello('s2', 'Boris', [3, 3])]), assign(), 0);
    const lesson = play([frame('s1', { t: 'progress', exerciseKey: 'math:add', done: 4, total: 10, first: 3 }), leave('s1'), hello('s3', 'Anna', [1, 2], PROFILE_A)], start);
    expect(ids(lesson)).toEqual(['s2', 's3']);
    expect(pupil(lesson, 's3')).toMatchObject({ status: 'working', done: 4, profileId: PROFILE_A });
  });

  it.each<[string, ReturnType<typeof hello>[], ReturnType<typeof hello>, boolean]>([
    ['neither has a profile id', [hello('s1', 'Anna'), leave('s1')], hello('s2', 'Anna'), true],
    ['only the record has a profile id', [hello('s1', 'Anna', [1, 2], PROFILE_B), leave('s1')], hello('s2', 'Anna'), true],
    ['only the hello has a profile id', [hello('s1', 'Anna'), leave('s1')], hello('s2', 'Anna', [1, 2], PROFILE_A), true],
    ['both have profile ids that differ', [hello('s1', 'Anna', [1, 2], PROFILE_B), leave('s1')], hello('s2', 'Anna', [1, 2], PROFILE_A), false],
    ['the record is still online', [hello('s1', 'Anna')], hello('s2', 'Anna'), false],
    ['the name differs', [hello('s1', 'Anna'), leave('s1')], hello('s2', 'Anka'), false],
    ['the animal differs', [hello('s1', 'Anna'), leave('s1')], hello('s2', 'Anna', [1, 3]), false],
  ])('re-match by name and words when %s: %s', (_, earlier, again, matched) => {
    const lesson = play([...earlier, again]);
    expect(ids(lesson)).toEqual(matched ? ['s2'] : ['s1', 's2']);
  });

  it('a re-matched pupil is waiting without an assignment and moves to the end', () => {
    const lesson = play([hello('s1', 'Anna'), hello('s2', 'Boris', [4, 4]), leave('s1'), hello('s3', 'Anna')]);
    expect(ids(lesson)).toEqual(['s2', 's3']);
    expect(pupil(lesson, 's3').status).toBe('waiting');
  });

  it('a restored lesson keeps every pupil when the new room hands out the same client ids', () => {
    let saved = startAssignment(play([hello('s1', 'Anna', [1, 1], PROFILE_A), hello('s2', 'Boris', [2, 2], PROFILE_B)]), assign(), 0);
    saved = play([finished('s1', { first: 9 }), finished('s2', { first: 7 })], saved);
    // Boris comes back first and gets s1 in the new room, Anna then gets s2.
    const lesson = play([hello('s1', 'Boris', [2, 2], PROFILE_B), hello('s2', 'Anna', [1, 1], PROFILE_A)], restoredLesson(saved), 9000);
    expect(lesson.students.map((s) => [s.id, s.name, s.status, s.result?.first])).toEqual([
      ['s1', 'Boris', 'done', 7],
      ['s2', 'Anna', 'done', 9],
    ]);
    // The first pupil back under its own old id takes over its own record.
    const same = play([hello('s1', 'Anna', [1, 1], PROFILE_A)], restoredLesson(saved), 9000);
    expect(same.students.map((s) => [s.id, s.name, s.result?.first, s.nickname.number])).toEqual([
      ['s2', 'Boris', 7, undefined],
      ['s1', 'Anna', 9, undefined],
    ]);
  });

  it('a newcomer under an id an earlier room used keeps the old record apart', () => {
    const saved = play([hello('s1', 'Anna', [1, 1], PROFILE_A)]);
    const lesson = play([hello('s1', 'Cyril', [1, 1])], restoredLesson(saved));
    expect(lesson.students.map((s) => [s.id, s.name, s.status, s.nickname.number])).toEqual([
      ['s1~1', 'Anna', 'offline', undefined],
      ['s1', 'Cyril', 'waiting', 2],
    ]);
    const back = play([hello('s2', 'Anna', [1, 1], PROFILE_A)], lesson);
    expect(ids(back)).toEqual(['s1', 's2']);
  });
});

describe('applyClassroomEvent: lesson messages', () => {
  const working = () => startAssignment(play([hello('s1', 'Anna'), hello('s2', 'Boris', [5, 5])]), assign({ seed: 42 }), 0);
  const progressFrame = (done: number) => frame('s1', { t: 'progress', exerciseKey: 'math:add', done, total: 10, first: 2 });

  it('progress sets the round and keeps a raised hand', () => {
    const lesson = play([progressFrame(3)], working(), 7000);
    expect(pupil(lesson, 's1')).toMatchObject({ exerciseKey: 'math:add', done: 3, total: 10, first: 2, status: 'working', lastSeen: 7000 });
    const raised = play([frame('s1', { t: 'help', on: true }), progressFrame(4)], working());
    expect(pupil(raised, 's1')).toMatchObject({ status: 'help', help: true, done: 4 });
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ['of the current seed', { seed: 42 }, true],
    ['of an older seed', { seed: 41 }, false],
    ['without a seed', {}, true],
  ])('finished %s: taken as the result %s', (_, fields, taken) => {
    const before = play([frame('s1', { t: 'help', on: true })], working(), 100);
    const lesson = play([finished('s1', fields)], before, 8000);
    const after = pupil(lesson, 's1');
    if (taken) {
      expect(after).toMatchObject({ status: 'done', help: false, done: 10, total: 10, first: 8, lastSeen: 8000 });
      expect(after.result).toEqual(parsePupilMessage((finished('s1', fields) as { data: string }).data));
    } else {
      expect(after).toEqual({ ...pupil(before, 's1'), lastSeen: 8000 });
    }
  });

  it('a finished of any seed is the result while no assignment exists', () => {
    const lesson = play([hello('s1', 'Anna'), finished('s1', { seed: 7 })]);
    expect(pupil(lesson, 's1')).toMatchObject({ status: 'done', result: { seed: 7 } });
  });

  it('help lowered gives done with a result, else working', () => {
    const lowered = play([frame('s1', { t: 'help', on: true }), frame('s1', { t: 'help', on: false })], working());
    expect(pupil(lowered, 's1')).toMatchObject({ status: 'working', help: false });
    const afterResult = play([finished('s1'), frame('s1', { t: 'help', on: true }), frame('s1', { t: 'help', on: false })], working());
    expect(pupil(afterResult, 's1').status).toBe('done');
  });

  it('away counts the leaves and adds up the time away', () => {
    const steps = [0, 4000, 0, 1500].map((ms) => frame('s1', { t: 'away', ms }));
    const seen = steps.map((_, i) => pupil(play(steps.slice(0, i + 1), working()), 's1').away);
    expect(seen).toEqual([
      { count: 1, ms: 0, now: true },
      { count: 1, ms: 4000, now: false },
      { count: 2, ms: 4000, now: true },
      { count: 2, ms: 5500, now: false },
    ]);
  });

  it('leave makes the pupil offline at that time', () => {
    expect(pupil(play([leave('s1')], working(), 4242), 's1')).toMatchObject({ status: 'offline', lastSeen: 4242 });
  });

  it('a folded frame keeps every field of the lesson and of the pupil’s record', () => {
    const full: Lesson = { ...play([hello('s1', 'Anna', [1, 2], PROFILE_A), frame('s1', { t: 'away', ms: 0 })], working()), focus: true };
    const lesson = play([progressFrame(5)], full, 9000);
    expect(Object.keys(lesson).sort()).toEqual(Object.keys(full).sort());
    expect(lesson).toEqual({ ...full, students: lesson.students });
    expect(Object.keys(pupil(lesson, 's1')).sort()).toEqual(Object.keys(pupil(full, 's1')).sort());
  });

  it('each lesson finds its own pupils when frames of two lessons interleave', () => {
    const one = working();
    const other = play([hello('s1', 'Cyril'), hello('s3', 'Dana')]);
    const a = play([progressFrame(1)], one);
    const b = play([frame('s3', { t: 'help', on: true })], other);
    const c = play([progressFrame(2)], a);
    expect(pupil(c, 's1')).toMatchObject({ name: 'Anna', done: 2 });
    expect(pupil(b, 's3')).toMatchObject({ name: 'Dana', help: true });
    expect(pupil(play([frame('s2', { t: 'help', on: true })], c), 's2')).toMatchObject({ name: 'Boris', help: true });
  });

  it('a message under the id of an offline record is not that pupil talking', () => {
    const lesson = play([leave('s1')], working());
    expect(applyClassroomEvent(lesson, progressFrame(5), 9000)).toBe(lesson);
  });
});

describe('markIdle', () => {
  const lesson = () => startAssignment(play([hello('s1', 'Anna'), hello('s2', 'Boris', [5, 5]), hello('s3', 'Cyril', [6, 6])]), assign(), 10_000);

  it('turns a pupil silent for more than 90 s idle, not one silent for exactly 90 s', () => {
    const start = lesson();
    expect(markIdle(start, 100_000)).toBe(start);
    const idle = markIdle(start, 100_001);
    expect(idle.students.map((s) => s.status)).toEqual(['idle', 'idle', 'idle']);
  });

  it('leaves done, help and offline pupils alone; a ping brings an idle pupil back', () => {
    const start = play([finished('s1'), frame('s2', { t: 'help', on: true }), leave('s3')], lesson(), 10_000);
    expect(markIdle(start, 1_000_000)).toBe(start);
    const waiting = play([hello('s1', 'Anna')], emptyLesson(), 0);
    const idle = markIdle(waiting, 90_001);
    expect(pupil(idle, 's1').status).toBe('idle');
    const back = play([frame('s1', { t: 'ping' })], idle, 95_000);
    expect(pupil(back, 's1')).toMatchObject({ status: 'working', lastSeen: 95_000 });
    const done = play([finished('s1')], idle, 96_000);
    expect(pupil(markIdle(done, 500_000), 's1').status).toBe('done');
  });

  it('a ping keeps any other status and only refreshes lastSeen', () => {
    const start = play([frame('s1', { t: 'help', on: true })], lesson(), 20_000);
    expect(pupil(play([frame('s1', { t: 'ping' })], start, 30_000), 's1')).toEqual({ ...pupil(start, 's1'), lastSeen: 30_000 });
  });
});

describe('startAssignment', () => {
  it('resets every pupil; those online start working now, offline ones stay offline', () => {
    let lesson = play([hello('s1', 'Anna'), hello('s2', 'Boris', [5, 5])], emptyLesson(), 0);
    lesson = play([finished('s1'), frame('s1', { t: 'help', on: true }), leave('s2')], lesson, 100);
    lesson = { ...markIdle(lesson, 200_000), paused: true };
    const started = startAssignment(lesson, assign({ count: 12, minutes: 20 }), 300_000);
    expect(started).toMatchObject({ assignment: assign({ count: 12, minutes: 20 }), paused: false, endsAt: 300_000 + 20 * 60_000 });
    const reset = { exerciseKey: 'math:add', done: 0, total: 12, first: 0, result: null, help: false };
    expect(pupil(started, 's1')).toMatchObject({ ...reset, status: 'working', lastSeen: 300_000 });
    expect(pupil(started, 's2')).toMatchObject({ ...reset, status: 'offline', lastSeen: 102 });
    expect(startAssignment(lesson, assign({ minutes: null }), 1).endsAt).toBeNull();
  });
});

describe('extendLesson', () => {
  it('adds to the time limit, or starts one from now when there is none', () => {
    const limited = startAssignment(emptyLesson(), assign({ minutes: 10 }), 0);
    expect(extendLesson(limited, 5, 120_000).endsAt).toBe(15 * 60_000);
    expect(extendLesson(emptyLesson(), 5, 120_000).endsAt).toBe(120_000 + 5 * 60_000);
    expect(extendLesson(limited, 0, 1)).toBe(limited);
  });
});

describe('lessonCounts', () => {
  it('counts waiting with working and every other status apart', () => {
    let lesson = play(['Anna', 'Boris', 'Cyril', 'Dana', 'Eva', 'Fero'].map((name, i) => hello(`s${i + 1}`, name, [i, i])), emptyLesson(), 0);
    lesson = startAssignment(lesson, assign(), 0);
    lesson = play([finished('s2'), frame('s3', { t: 'help', on: true }), leave('s4')], lesson, 0);
    lesson = play([frame('s5', { t: 'ping' })], markIdle(lesson, 90_001), 90_001);
    lesson = play([hello('s7', 'Gabo', [9, 9])], lesson, 90_001);
    expect(lessonCounts(lesson)).toEqual({ total: 7, working: 2, done: 1, help: 1, idle: 2, offline: 1 });
  });
});

describe('awayDurationText', () => {
  it.each([
    [0, 'pár sekúnd'],
    [9999, 'pár sekúnd'],
    [10_000, '10 s'],
    [10_499, '10 s'],
    [10_500, '11 s'],
    [59_499, '59 s'],
    [59_600, '60 s'],
    [60_000, '1 min'],
    [89_999, '1 min'],
    [90_000, '2 min'],
    [3_600_000, '60 min'],
  ])('%i ms: %s', (ms, text) => {
    expect(awayDurationText(ms)).toBe(text);
  });
});

describe('restoredLesson', () => {
  it('makes every pupil offline with the hand down and keeps everything else', () => {
    let lesson = startAssignment(play([hello('s1', 'Anna'), hello('s2', 'Boris', [5, 5])]), assign(), 0);
    lesson = { ...play([finished('s1'), frame('s2', { t: 'help', on: true })], lesson), paused: true, focus: true };
    const restored = restoredLesson(lesson);
    expect(restored).toEqual({
      ...lesson,
      students: lesson.students.map((s) => ({ ...s, status: 'offline', help: false })),
    });
    expect(restoredLesson(restored)).toBe(restored);
  });
});

describe('roundFromFinished', () => {
  const read = (fields: Record<string, unknown>) => parsePupilMessage((finished('s1', fields) as { data: string }).data);

  it('makes the stored round of a finished message that names its round and profile', () => {
    const round = roundFromFinished(read({ roundId: ROUND_ID, profileId: PROFILE_A, tier: 'challenge', seed: 3 }), 'DEVICE', '2026-05-05T10:00:00.000Z');
    expect(round).toEqual({
      id: ROUND_ID,
      profileId: PROFILE_A,
      deviceId: 'DEVICE',
      exerciseKey: 'math:add',
      tasks: 10,
      first: 8,
      retry: 1,
      wrong: 1,
      percent: 85,
      grade: 2,
      durationMs: 60_000,
      effort: 15,
      tier: 'challenge',
      occurredAt: '2026-05-05T10:00:00.000Z',
    });
    expect(roundFromFinished(read({ roundId: ROUND_ID, profileId: PROFILE_A }), 'D', 'T')).not.toHaveProperty('tier');
  });

  it('is null without the round and profile ids or for another message', () => {
    expect(roundFromFinished(read({}), 'D', 'T')).toBeNull();
    expect(roundFromFinished(read({ roundId: ROUND_ID }), 'D', 'T')).toBeNull();
    expect(roundFromFinished(parsePupilMessage('{"t":"ping"}'), 'D', 'T')).toBeNull();
    expect(roundFromFinished(null, 'D', 'T')).toBeNull();
  });
});

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}

describe('no function changes its inputs', () => {
  it('every lesson step works on deep-frozen inputs and leaves them as they were', () => {
    const items = [{ taskId: 't1', taskVersion: 1, firstTry: true, solved: true, attempts: 1, durationMs: 900 }];
    let built = startAssignment(
      play([hello('s1', 'Anna', [1, 2], PROFILE_A), hello('s2', 'Boris'), hello('s3', 'Cyril', [3, 3])]),
      assign({ timer: 15, tier: 'extended' }),
      0,
    );
    built = play(
      [
        finished('s1', { seed: 42, items, roundId: ROUND_ID, profileId: PROFILE_A }),
        frame('s2', { t: 'help', on: true }),
        frame('s3', { t: 'away', ms: 0 }),
        leave('s3'),
        hello('s6', 'Dana', [4, 4]),
      ],
      built,
    );
    const lesson = deepFreeze(built);
    const snapshot = structuredClone(lesson);
    const events = deepFreeze([
      { kind: 'join', id: 's9' } as const,
      leave('s2'),
      hello('s4', 'Dana'),
      hello('s5', 'Cyril', [3, 3]),
      hello('s1', 'Eva', [8, 8]),
      frame('s2', { t: 'progress', exerciseKey: 'math:add', done: 1, total: 10, first: 1 }),
      finished('s2', { seed: 42 }),
      finished('s2', { seed: 1 }),
      frame('s2', { t: 'help', on: false }),
      frame('s2', { t: 'away', ms: 500 }),
      frame('s2', { t: 'ping' }),
    ]);
    for (const event of events) applyClassroomEvent(lesson, event, 5000);
    const idle = markIdle(lesson, 1_000_000);
    const assignment = deepFreeze(assign({ seed: 7 }));
    startAssignment(lesson, assignment, 10);
    extendLesson(lesson, 5, 10);
    lessonCounts(lesson);
    resultsCsv(lesson, 'Title');
    rankResults(lesson);
    podiumMessage(lesson);
    restoredLesson(lesson);
    roundFromFinished(deepFreeze(pupil(lesson, 's1').result), 'D', 'T');
    disambiguateNames(lesson.students);
    expect(lesson).toEqual(snapshot);
    expect(idle).not.toBe(lesson);

    const raw = deepFreeze({ settings: { a: ['x'], b: true }, items: [...items, { taskId: 'bad one' }] });
    const rawSnapshot = structuredClone(raw);
    cleanSettingsMap(raw.settings);
    const cleanItems = cleanRoundItems(raw.items);
    obsFromLessonResults(deepFreeze([{ who: 's1', exerciseKey: 'k', items: deepFreeze(cleanItems), at: 1, tier: 'extended' as const }]));
    expect(raw).toEqual(rawSnapshot);
  });
});
