import { describe, expect, it } from 'vitest';
import { DECENCY_LIST } from '../app/profanityWords';
import {
  assignMessage,
  classSettingsPart,
  endMessage,
  extendMessage,
  firstName,
  focusMessage,
  isUlid,
  newSeed,
  parsePupilMessage,
  parseTeacherMessage,
  pauseMessage,
  teacherTextMessage,
  welcomeMessage,
  type AssignForm,
} from './lessonMessages';

const ULID = '01HZX3K8R5Q2W9V7T6Y4N1M0PC';
const ULID2 = '01HZX3K8R5Q2W9V7T6Y4N1M0PD';

type Fields = Record<string, unknown>;
const pupil = (fields: Fields) => parsePupilMessage(JSON.stringify(fields));
const teacher = (fields: Fields) => parseTeacherMessage(JSON.stringify(fields));

const hello: Fields = { t: 'hello', v: 1, name: 'Anna', nickname: { adjective: 3, animal: 4 }, ageGroup: 'cyklus1' };
const progress: Fields = { t: 'progress', exerciseKey: 'math:add', done: 2, total: 10, first: 1 };
const finished: Fields = {
  t: 'finished',
  exerciseKey: 'math:add',
  tasks: 3,
  first: 2,
  retry: 1,
  wrong: 0,
  percent: 83.3,
  grade: 1,
  durationMs: 45000,
};
const item = (taskId: string) => ({ taskId, taskVersion: 1, firstTry: true, solved: true, attempts: 1, durationMs: 900 });

/** A settings map whose JSON text has exactly `length` characters. */
function settingsOfJsonLength(length: number): Fields {
  const map: Fields = { a: Array(190).fill('x'.repeat(40)), b: '' };
  map.b = 'y'.repeat(length - JSON.stringify(map).length);
  expect(JSON.stringify(map)).toHaveLength(length);
  return map;
}

describe('firstName', () => {
  it.each([
    ['  Anna Mária  ', 'Anna'],
    ['\tĽubomír\nNovák', 'Ľubomír'],
    ['Anna-Mária', 'Anna-Mária'],
    ['Ján3', 'Ján'],
    ['Eva🐱!', 'Eva'],
    ['Jane\u0301', 'Jané'],
    ['Маша', 'Маша'],
    ['Maximiliánkovičovský', 'Maximiliánkovičovský'],
    ['Maximiliánkovičovskýa', 'Maximiliánkovičovský'],
    ['12345', ''],
    ['   ', ''],
    [42, ''],
    [null, ''],
  ])('%j gives %j', (value, name) => {
    expect(firstName(value)).toBe(name);
  });
});

describe('isUlid', () => {
  it.each([
    [ULID, true],
    ['0123456789ABCDEFGHJKMNPQRS', true],
    [ULID.toLowerCase(), false],
    [ULID.slice(1), false],
    [ULID + '0', false],
    ['01HZX3K8R5Q2W9V7T6Y4N1M0PI', false],
    ['01HZX3K8R5Q2W9V7T6Y4N1M0PL', false],
    ['01HZX3K8R5Q2W9V7T6Y4N1M0PO', false],
    ['01HZX3K8R5Q2W9V7T6Y4N1M0PU', false],
    [123, false],
  ])('%j: %s', (value, ok) => {
    expect(isUlid(value)).toBe(ok);
  });
});

describe('readers refuse what is not a message', () => {
  it.each([
    ['not JSON', '{t: "ping"}'],
    ['empty text', ''],
    ['null', 'null'],
    ['a list', '[{"t":"ping"}]'],
    ['a number', '5'],
    ['a text', '"ping"'],
    ['no t', '{}'],
    ['t not a text', '{"t":1}'],
    ['unknown t', '{"t":"dance"}'],
    ['inherited name as t', '{"t":"toString"}'],
    ['t of a proto key', '{"t":"__proto__"}'],
  ])('%s', (_, text) => {
    expect(parsePupilMessage(text)).toBeNull();
    expect(parseTeacherMessage(text)).toBeNull();
  });

  it('each reader refuses the other direction', () => {
    expect(pupil({ t: 'end' })).toBeNull();
    expect(pupil({ t: 'welcome', v: 1, className: '' })).toBeNull();
    expect(teacher({ t: 'ping' })).toBeNull();
    expect(teacher(hello)).toBeNull();
  });
});

describe('parsePupilMessage', () => {
  it('reads each kind and keeps only its fields', () => {
    expect(pupil({ ...hello, profileId: ULID, extra: 1 })).toEqual({ ...hello, profileId: ULID });
    expect(pupil({ ...progress, extra: 1 })).toEqual(progress);
    expect(pupil({ ...finished, extra: 1 })).toEqual(finished);
    expect(pupil({ t: 'help', on: true })).toEqual({ t: 'help', on: true });
    expect(pupil({ t: 'away', ms: 0 })).toEqual({ t: 'away', ms: 0 });
    expect(pupil({ t: 'ping', extra: 1 })).toEqual({ t: 'ping' });
  });

  it.each<[string, Fields, Fields | null]>([
    ['hello v 0', { ...hello, v: 0 }, { v: 0 }],
    ['hello v 1000', { ...hello, v: 1000 }, { v: 1000 }],
    ['hello v 1001', { ...hello, v: 1001 }, null],
    ['hello v -1', { ...hello, v: -1 }, null],
    ['hello v 1.5', { ...hello, v: 1.5 }, null],
    ['hello v as text', { ...hello, v: '1' }, null],
    ['hello without v', { ...hello, v: undefined }, null],
    ['hello name of two words and blanks', { ...hello, name: '  Anna Mária ' }, { name: 'Anna' }],
    ['hello name of digits only', { ...hello, name: '2024' }, null],
    ['hello name blank', { ...hello, name: '   ' }, null],
    ['hello name not a text', { ...hello, name: ['Anna'] }, null],
    ['hello without name', { ...hello, name: undefined }, null],
    ['hello nickname at 50', { ...hello, nickname: { adjective: 50, animal: 50 } }, { nickname: { adjective: 50, animal: 50 } }],
    ['hello adjective 51', { ...hello, nickname: { adjective: 51, animal: 0 } }, null],
    ['hello animal 51', { ...hello, nickname: { adjective: 0, animal: 51 } }, null],
    ['hello animal -1', { ...hello, nickname: { adjective: 0, animal: -1 } }, null],
    ['hello animal missing', { ...hello, nickname: { adjective: 0 } }, null],
    [
      'hello nickname number and extras dropped',
      { ...hello, nickname: { adjective: 1, animal: 2, number: 3, colour: 'red' } },
      { nickname: { adjective: 1, animal: 2 } },
    ],
    ['hello nickname not an object', { ...hello, nickname: '1-2' }, null],
    ['hello without nickname', { ...hello, nickname: undefined }, null],
    ['hello ageGroup of 20', { ...hello, ageGroup: 'a'.repeat(20) }, { ageGroup: 'a'.repeat(20) }],
    ['hello ageGroup of 21 cut', { ...hello, ageGroup: 'a'.repeat(21) }, { ageGroup: 'a'.repeat(20) }],
    ['hello ageGroup not a text', { ...hello, ageGroup: 3 }, null],
    ['hello without ageGroup', { ...hello, ageGroup: undefined }, null],
    ['hello profileId lower case dropped', { ...hello, profileId: ULID.toLowerCase() }, { profileId: undefined }],
    ['hello profileId of 25 dropped', { ...hello, profileId: ULID.slice(1) }, { profileId: undefined }],
    ['progress exerciseKey of 60', { ...progress, exerciseKey: 'k'.repeat(60) }, { exerciseKey: 'k'.repeat(60) }],
    ['progress exerciseKey of 61 cut', { ...progress, exerciseKey: 'k'.repeat(61) }, { exerciseKey: 'k'.repeat(60) }],
    [
      'progress exerciseKey cut in code units',
      { ...progress, exerciseKey: 'k'.repeat(59) + '😀' },
      { exerciseKey: 'k'.repeat(59) + '\ud83d' },
    ],
    ['progress exerciseKey not a text', { ...progress, exerciseKey: 7 }, null],
    ['progress done 0', { ...progress, done: 0 }, { done: 0 }],
    ['progress total 100', { ...progress, total: 100 }, { total: 100 }],
    ['progress total 101', { ...progress, total: 101 }, null],
    ['progress first -1', { ...progress, first: -1 }, null],
    ['progress without done', { ...progress, done: undefined }, null],
    ['finished tasks 100', { ...finished, tasks: 100 }, { tasks: 100 }],
    ['finished tasks 101', { ...finished, tasks: 101 }, null],
    ['finished first 101', { ...finished, first: 101 }, null],
    ['finished retry -1', { ...finished, retry: -1 }, null],
    ['finished wrong 2.5', { ...finished, wrong: 2.5 }, null],
    ['finished without wrong', { ...finished, wrong: undefined }, null],
    ['finished percent below 0 clamped', { ...finished, percent: -5 }, { percent: 0 }],
    ['finished percent above 100 clamped', { ...finished, percent: 150.5 }, { percent: 100 }],
    ['finished percent fraction kept', { ...finished, percent: 66.67 }, { percent: 66.67 }],
    ['finished percent as text', { ...finished, percent: '50' }, null],
    ['finished without percent', { ...finished, percent: undefined }, null],
    ['finished grade null', { ...finished, grade: null }, { grade: null }],
    ['finished grade 0', { ...finished, grade: 0 }, { grade: 0 }],
    ['finished grade 5', { ...finished, grade: 5 }, { grade: 5 }],
    ['finished grade 6', { ...finished, grade: 6 }, null],
    ['finished grade 1.5', { ...finished, grade: 1.5 }, null],
    ['finished without grade', { ...finished, grade: undefined }, null],
    ['finished durationMs 1e9', { ...finished, durationMs: 1_000_000_000 }, { durationMs: 1_000_000_000 }],
    ['finished durationMs above 1e9', { ...finished, durationMs: 1_000_000_001 }, null],
    ['finished durationMs -1', { ...finished, durationMs: -1 }, null],
    [
      'finished roundId and profileId kept',
      { ...finished, roundId: ULID, profileId: ULID2 },
      { roundId: ULID, profileId: ULID2 },
    ],
    [
      'finished bad roundId drops both',
      { ...finished, roundId: 'round-1', profileId: ULID2 },
      { roundId: undefined, profileId: undefined },
    ],
    ['finished profileId alone dropped', { ...finished, profileId: ULID2 }, { profileId: undefined }],
    ['finished empty items stay', { ...finished, items: [] }, { items: [] }],
    [
      'finished items cleaned, then cut to tasks',
      { ...finished, items: [item('a'), { taskId: 'bad one' }, item('b'), item('c'), item('d')] },
      { items: [item('a'), item('b'), item('c')] },
    ],
    ['finished items not a list dropped', { ...finished, items: { 0: item('a') } }, { items: undefined }],
    ['finished tier extended', { ...finished, tier: 'extended' }, { tier: 'extended' }],
    ['finished tier challenge', { ...finished, tier: 'challenge' }, { tier: 'challenge' }],
    ['finished tier core dropped', { ...finished, tier: 'core' }, { tier: undefined }],
    ['finished tier choice dropped', { ...finished, tier: 'choice' }, { tier: undefined }],
    ['finished seed kept', { ...finished, seed: 2147483647 }, { seed: 2147483647 }],
    ['finished seed 0 kept', { ...finished, seed: 0 }, { seed: 0 }],
    ['finished seed 1.5 dropped', { ...finished, seed: 1.5 }, { seed: undefined }],
    ['finished seed as text dropped', { ...finished, seed: '7' }, { seed: undefined }],
    ['help on false', { t: 'help', on: false }, { on: false }],
    ['help on as text', { t: 'help', on: 'true' }, null],
    ['help without on', { t: 'help' }, null],
    ['away ms 86400000', { t: 'away', ms: 86_400_000 }, { ms: 86_400_000 }],
    ['away ms 86400001', { t: 'away', ms: 86_400_001 }, null],
    ['away ms -1', { t: 'away', ms: -1 }, null],
    ['away without ms', { t: 'away' }, null],
  ])('%s', (_, fields, expected) => {
    const read = pupil(fields);
    if (expected === null) expect(read).toBeNull();
    else expect(read).toEqual(JSON.parse(JSON.stringify({ ...fields, ...expected })));
  });
});

describe('parseTeacherMessage', () => {
  const welcome: Fields = { t: 'welcome', v: 1, className: '2.A' };
  const assign: Fields = { t: 'assign', exerciseKey: 'math:add', count: 10, seed: 77, minutes: 15 };
  const place = (n: number, fields: Fields = {}) => ({ place: n, nickname: { adjective: n, animal: n + 1 }, ...fields });

  it('reads each kind and keeps only its fields', () => {
    expect(teacher({ ...welcome, extra: 1 })).toEqual(welcome);
    expect(teacher({ ...assign, extra: 1 })).toEqual(assign);
    expect(teacher({ t: 'focus', on: true })).toEqual({ t: 'focus', on: true });
    expect(teacher({ t: 'pause', on: false })).toEqual({ t: 'pause', on: false });
    expect(teacher({ t: 'extend', minutes: 5 })).toEqual({ t: 'extend', minutes: 5 });
    expect(teacher({ t: 'message', text: 'Ahoj' })).toEqual({ t: 'message', text: 'Ahoj' });
    expect(teacher({ t: 'podium', places: [place(1)] })).toEqual({ t: 'podium', places: [place(1)] });
    expect(teacher({ t: 'end', extra: 1 })).toEqual({ t: 'end' });
  });

  it.each<[string, Fields, Fields | null]>([
    ['welcome v 1.5', { ...welcome, v: 1.5 }, null],
    ['welcome without v', { ...welcome, v: undefined }, null],
    ['welcome className of 60', { ...welcome, className: 'c'.repeat(60) }, { className: 'c'.repeat(60) }],
    ['welcome className of 61 cut', { ...welcome, className: 'c'.repeat(61) }, { className: 'c'.repeat(60) }],
    ['welcome without className', { ...welcome, className: undefined }, null],
    ['welcome nickname kept', { ...welcome, nickname: { adjective: 2, animal: 3, number: 2 } }, {
      nickname: { adjective: 2, animal: 3, number: 2 },
    }],
    ['welcome nickname number 1 dropped', { ...welcome, nickname: { adjective: 2, animal: 3, number: 1 } }, {
      nickname: { adjective: 2, animal: 3 },
    }],
    ['welcome nickname number 1000 drops it', { ...welcome, nickname: { adjective: 2, animal: 3, number: 1000 } }, {
      nickname: undefined,
    }],
    ['welcome nickname outside the word lists dropped', { ...welcome, nickname: { adjective: 36, animal: 0 } }, {
      nickname: undefined,
    }],
    ['assign exerciseKey not cut', { ...assign, exerciseKey: 'k'.repeat(100) }, { exerciseKey: 'k'.repeat(100) }],
    ['assign without exerciseKey', { ...assign, exerciseKey: undefined }, null],
    ['assign count 1.5', { ...assign, count: 1.5 }, null],
    ['assign without count', { ...assign, count: undefined }, null],
    ['assign without seed', { ...assign, seed: undefined }, null],
    ['assign seed as text', { ...assign, seed: '77' }, null],
    ['assign minutes null', { ...assign, minutes: null }, { minutes: null }],
    ['assign without minutes', { ...assign, minutes: undefined }, null],
    ['assign minutes as text', { ...assign, minutes: '15' }, null],
    ['assign contest true', { ...assign, contest: true }, { contest: true }],
    ['assign contest false dropped', { ...assign, contest: false }, { contest: undefined }],
    ['assign contest as text dropped', { ...assign, contest: 'true' }, { contest: undefined }],
    ['assign timer 15', { ...assign, timer: 15 }, { timer: 15 }],
    ['assign timer 30', { ...assign, timer: 30 }, { timer: 30 }],
    ['assign timer 0 dropped', { ...assign, timer: 0 }, { timer: undefined }],
    ['assign timer 20 dropped', { ...assign, timer: 20 }, { timer: undefined }],
    ['assign tier extended', { ...assign, tier: 'extended' }, { tier: 'extended' }],
    ['assign tier choice', { ...assign, tier: 'choice' }, { tier: 'choice' }],
    ['assign tier core dropped', { ...assign, tier: 'core' }, { tier: undefined }],
    ['assign tier unknown dropped', { ...assign, tier: 'hard' }, { tier: undefined }],
    ['focus on as number', { t: 'focus', on: 1 }, null],
    ['pause without on', { t: 'pause' }, null],
    ['extend minutes 1.5', { t: 'extend', minutes: 1.5 }, null],
    ['extend without minutes', { t: 'extend' }, null],
    ['message of 250 cut to 200', { t: 'message', text: 'm'.repeat(250) }, { text: 'm'.repeat(200) }],
    ['message of 200', { t: 'message', text: 'm'.repeat(200) }, { text: 'm'.repeat(200) }],
    ['message not a text', { t: 'message', text: 5 }, null],
    ['message without text', { t: 'message' }, null],
    ['podium of four keeps three', { t: 'podium', places: [place(1), place(2), place(3), place(3)] }, {
      places: [place(1), place(2), place(3)],
    }],
    ['podium: a bad fourth entry is not read', { t: 'podium', places: [place(1), place(2), place(3), 'x'] }, {
      places: [place(1), place(2), place(3)],
    }],
    ['podium empty', { t: 'podium', places: [] }, { places: [] }],
    ['podium entry without place', { t: 'podium', places: [place(1), { nickname: { adjective: 1, animal: 1 } }] }, null],
    ['podium place 1.5', { t: 'podium', places: [place(1.5)] }, null],
    ['podium without adjective', { t: 'podium', places: [{ place: 1, nickname: { animal: 1 } }] }, null],
    ['podium animal as text', { t: 'podium', places: [{ place: 1, nickname: { adjective: 1, animal: '1' } }] }, null],
    ['podium entry not an object', { t: 'podium', places: [null] }, null],
    ['podium places not a list', { t: 'podium', places: { 0: place(1) } }, null],
    ['podium without places', { t: 'podium' }, null],
    ['podium number 2 and 999 kept', { t: 'podium', places: [place(1, { nickname: { adjective: 0, animal: 0, number: 2 } }), place(2, { nickname: { adjective: 0, animal: 0, number: 999 } })] }, {
      places: [place(1, { nickname: { adjective: 0, animal: 0, number: 2 } }), place(2, { nickname: { adjective: 0, animal: 0, number: 999 } })],
    }],
    ['podium number 1, 1000 and extras dropped', { t: 'podium', places: [place(1, { nickname: { adjective: 0, animal: 0, number: 1 }, name: 'Eva' }), place(2, { nickname: { adjective: 0, animal: 0, number: 1000 } })] }, {
      places: [{ place: 1, nickname: { adjective: 0, animal: 0 } }, { place: 2, nickname: { adjective: 0, animal: 0 } }],
    }],
  ])('%s', (_, fields, expected) => {
    const read = teacher(fields);
    if (expected === null) expect(read).toBeNull();
    else expect(read).toEqual(JSON.parse(JSON.stringify({ ...fields, ...expected })));
  });

  describe('class settings part', () => {
    const settings = { showHints: true, maxTasks: 12, words: ['a', 'b'] };
    const withPart = (classSettings: unknown) => [teacher({ ...welcome, classSettings }), teacher({ ...assign, classSettings })];

    it.each<[string, unknown, unknown]>([
      ['kept whole', { classId: 'trieda_2-A', settings }, { classId: 'trieda_2-A', settings }],
      ['classId of 40', { classId: 'c'.repeat(40), settings }, { classId: 'c'.repeat(40), settings }],
      ['classId of 41 dropped', { classId: 'c'.repeat(41), settings }, { settings }],
      ['empty classId dropped', { classId: '', settings }, { settings }],
      ['classId with a blank dropped', { classId: '2 A', settings }, { settings }],
      ['without classId', { settings }, { settings }],
      ['settings JSON of 8192', { settings: settingsOfJsonLength(8192) }, { settings: settingsOfJsonLength(8192) }],
      ['settings JSON of 8193 dropped', { settings: settingsOfJsonLength(8193) }, undefined],
      ['one bad setting drops the part', { classId: 'x', settings: { ...settings, bad: null } }, undefined],
      ['without settings dropped', { classId: 'x' }, undefined],
      ['not an object dropped', 'settings', undefined],
    ])('%s, and the message stays valid', (_, part, expected) => {
      for (const read of withPart(part)) {
        expect(read).not.toBeNull();
        expect((read as { classSettings?: unknown }).classSettings).toEqual(expected);
      }
    });
  });
});

describe('teacher writers', () => {
  const form: AssignForm = {
    exerciseKey: 'math:add',
    count: 10,
    seed: 99,
    minutes: 15,
    contest: true,
    timer: 30,
    ageGroup: 'cyklus2',
    tier: 'challenge',
    classSettings: { classId: 'c1', settings: { hints: true } },
  };

  it('put t first and the keys in the order pupils read them, and read back unchanged', () => {
    const messages = [
      welcomeMessage('2.A', { adjective: 1, animal: 2, number: 3 }, { classId: 'c1', settings: { hints: true } }),
      assignMessage(form),
      focusMessage(true),
      pauseMessage(false),
      extendMessage(5),
      teacherTextMessage('  Ahoj, deti!  '),
      endMessage(),
    ];
    expect(messages.map((message) => Object.keys(message).join(','))).toEqual([
      't,v,className,nickname,classSettings',
      't,exerciseKey,count,seed,minutes,contest,timer,tier,classSettings',
      't,on',
      't,on',
      't,minutes',
      't,text',
      't',
    ]);
    for (const message of messages) expect(parseTeacherMessage(JSON.stringify(message))).toEqual(message);
    expect(messages[5]).toEqual({ t: 'message', text: 'Ahoj, deti!' });
  });

  it('welcome sends an unsuitable class name as the empty text and drops a nickname number of 1', () => {
    expect(welcomeMessage(`${DECENCY_LIST.stems[0]} trieda`).className).toBe('');
    expect(welcomeMessage('2.A', { adjective: 1, animal: 2, number: 1 })).toEqual({
      t: 'welcome',
      v: 1,
      className: '2.A',
      nickname: { adjective: 1, animal: 2 },
    });
  });

  it.each<[string, Partial<AssignForm>, Fields]>([
    ['count 50 sent as 30', { count: 50 }, { count: 30 }],
    ['count 1 sent as 3', { count: 1 }, { count: 3 }],
    ['minutes 0 sent as null', { minutes: 0 }, { minutes: null }],
    ['no timer without a contest', { contest: false }, { contest: undefined, timer: undefined }],
    ['no timer for the youngest', { ageGroup: 'najmensi' }, { timer: undefined }],
    ['no timer of 0', { timer: 0 }, { timer: undefined }],
    ['core is never written', { tier: 'core' }, { tier: undefined }],
    ['no class settings part', { classSettings: undefined }, { classSettings: undefined }],
  ])('assign: %s', (_, change, expected) => {
    const message = assignMessage({ ...form, ...change });
    expect(message).toEqual(JSON.parse(JSON.stringify({ ...assignMessage(form), ...expected })));
  });

  it('classSettingsPart keeps only what pupils would read', () => {
    expect(classSettingsPart({ id: 'c1', settings: { hints: true } })).toEqual({ classId: 'c1', settings: { hints: true } });
    expect(classSettingsPart({ id: 'bad id', settings: { hints: true } })).toEqual({ settings: { hints: true } });
    expect(classSettingsPart({ id: 'c1', settings: { hints: null } })).toBeUndefined();
  });

  it('newSeed stays within 0..2^31 − 1', () => {
    expect(newSeed(() => 0)).toBe(0);
    expect(newSeed(() => 0.9999999999)).toBe(2 ** 31 - 1);
  });
});
