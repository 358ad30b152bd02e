import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { emptyLesson, startAssignment, type Lesson } from './lesson';
import { assign, finished, frame, hello, leave, play } from './lessonFixtures';
import { decimalText, podiumMessage, rankResults, resultsCsv } from './lessonResults';
import { parseTeacherMessage, type FinishedMessage } from './lessonMessages';

const HEADER =
  'Meno;Cvičenie;Stupeň;Úloh;Na prvý pokus;Na druhý pokus;Nevyšlo;Úspešnosť %;Známka;Čas (s);Mimo Lumora (×)\r\n';

function classLesson(): Lesson {
  let lesson = play([
    hello('s1', 'Žofia', [1, 1]),
    hello('s2', 'Anna', [2, 2]),
    hello('s3', 'Čaba', [3, 3]),
    hello('s4', 'Cyril', [4, 4]),
  ]);
  lesson = startAssignment(lesson, assign({ tier: 'choice' }), 0);
  return play(
    [
      finished('s1', { percent: 85.5, grade: 2, durationMs: 61_500, tier: 'challenge' }),
      finished('s3', { tasks: 5, first: 5, retry: 0, wrong: 0, percent: 100, grade: null, durationMs: 30_499 }),
      finished('s4', { percent: 0.0000001, grade: 0, durationMs: 1000 }),
      frame('s4', { t: 'away', ms: 0 }),
      frame('s4', { t: 'away', ms: 3000 }),
      frame('s4', { t: 'away', ms: 0 }),
      leave('s4'),
    ],
    lesson,
  );
}

/** Reads CSV text with Python's own csv module, as an independent reader would. */
function readWithPython(text: string): string[][] {
  const script = [
    'import csv, io, json, sys',
    "data = io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8-sig', newline='')",
    "print(json.dumps(list(csv.reader(data, delimiter=';'))))",
  ].join('\n');
  return JSON.parse(execFileSync('python3', ['-c', script], { input: text, encoding: 'utf8' }));
}

describe('resultsCsv', () => {
  it('writes every pupil sorted by Slovak name, with BOM, ";" and CRLF', () => {
    expect(resultsCsv(classLesson(), 'Sčítanie do 20')).toBe(
      '\uFEFF' +
        HEADER +
        'Anna;Sčítanie do 20;;;;;;;;;0\r\n' +
        'Cyril;Sčítanie do 20;Základ;10;8;1;1;0.0000001;0;1;2\r\n' +
        'Čaba;Sčítanie do 20;Základ;5;5;0;0;100;;30;0\r\n' +
        'Žofia;Sčítanie do 20;Uvažovanie;10;8;1;1;85.5;2;62;0\r\n',
    );
  });

  it('leaves the tier empty when the assignment has none', () => {
    const lesson = play([hello('s1', 'Eva'), finished('s1', { tier: 'extended' })], startAssignment(emptyLesson(), assign(), 0));
    expect(resultsCsv(lesson, 'X').split('\r\n')[1]).toBe('Eva;X;;10;8;1;1;85;2;60;0');
  });

  it.each([
    ['Sčítanie; do 20', '"Sčítanie; do 20"'],
    ['Slovo "mama"', '"Slovo ""mama"""'],
    ['Dva\nriadky', '"Dva\nriadky"'],
  ])('quotes the title %j in every row', (title, cell) => {
    const rows = resultsCsv(classLesson(), title).slice(1).split('\r\n').slice(1, -1);
    expect(rows).toHaveLength(4);
    for (const row of rows) expect(row.split(';').length).toBeGreaterThan(10);
    for (const row of rows) expect(row).toContain(`;${cell};`);
  });

  it('survives a reading by an independent CSV reader', () => {
    const lesson = classLesson();
    const names = ['Ľubomír "Ľubo"', 'Šťastný;Ďuro', 'Žaneta\nNová', 'Ôčko'];
    const renamed: Lesson = { ...lesson, students: lesson.students.map((s, i) => ({ ...s, name: names[i] })) };
    const title = 'Čítanie; "ťažké" úlohy';
    const rows = readWithPython(resultsCsv(renamed, title));
    expect(rows[0][0]).toBe('Meno');
    expect(rows[0]).toHaveLength(11);
    expect(rows.slice(1).map((row) => row[0])).toEqual([...names].sort(new Intl.Collator('sk').compare));
    for (const row of rows.slice(1)) {
      expect(row).toHaveLength(11);
      expect(row[1]).toBe(title);
    }
  });
});

describe('decimalText', () => {
  it.each([
    [85.5, '85.5'],
    [100, '100'],
    [0, '0'],
    [1e-7, '0.0000001'],
    [1.25e-7, '0.000000125'],
    [1e21, '1000000000000000000000'],
    [-2.5e-8, '-0.000000025'],
  ])('%s is %s', (value, text) => {
    expect(decimalText(value)).toBe(text);
  });
});

function withResults(results: [string, Partial<FinishedMessage>][], timer?: 15 | 30): Lesson {
  const events = results.flatMap(([name, result], i) => [
    hello(`s${i + 1}`, name, [i, i]),
    finished(`s${i + 1}`, { seed: 42, ...result }),
  ]);
  return play(events, startAssignment(emptyLesson(), assign({ contest: true, ...(timer ? { timer } : {}) }), 0));
}

const placesOf = (lesson: Lesson) => rankResults(lesson).map(({ place, student }) => [place, student.name]);

describe('rankResults', () => {
  it('shares a place between equal results and skips the next (1, 1, 3)', () => {
    const lesson = withResults([
      ['Cyril', { first: 7, wrong: 0 }],
      ['Boris', { first: 8, wrong: 1 }],
      ['Adam', { first: 8, wrong: 1 }],
    ]);
    expect(placesOf(lesson)).toEqual([
      [1, 'Adam'],
      [1, 'Boris'],
      [3, 'Cyril'],
    ]);
  });

  it('ranks fewer unsolved tasks first among equal first tries and leaves out pupils without a result', () => {
    const lesson = play(
      [hello('s9', 'Zuzana', [9, 9])],
      withResults([
        ['Adam', { first: 6, wrong: 3 }],
        ['Boris', { first: 6, wrong: 2 }],
      ]),
    );
    expect(placesOf(lesson)).toEqual([
      [1, 'Boris'],
      [2, 'Adam'],
    ]);
  });

  it('in timed contests compares tenths of a second', () => {
    const results: [string, Partial<FinishedMessage>][] = [
      ['Cyril', { durationMs: 12_360 }],
      ['Boris', { durationMs: 12_340 }],
      ['Adam', { durationMs: 12_310 }],
    ];
    expect(placesOf(withResults(results, 15))).toEqual([
      [1, 'Adam'],
      [1, 'Boris'],
      [3, 'Cyril'],
    ]);
    expect(placesOf(withResults(results))).toEqual([
      [1, 'Adam'],
      [1, 'Boris'],
      [1, 'Cyril'],
    ]);
  });

  it('breaks ties by Slovak collation of the names', () => {
    const lesson = withResults([
      ['Chata', {}],
      ['Čaba', {}],
      ['Hana', {}],
      ['Cyril', {}],
    ]);
    expect(placesOf(lesson).map(([, name]) => name)).toEqual(['Cyril', 'Čaba', 'Hana', 'Chata']);
  });
});

describe('podiumMessage', () => {
  it('carries every pupil placed 1 to 3, so a tie for third gives four entries; pupils read three', () => {
    let lesson = withResults([
      ['Adam', { first: 10 }],
      ['Boris', { first: 9 }],
      ['Cyril', { first: 8 }],
      ['Dana', { first: 8 }],
      ['Eva', { first: 5 }],
    ]);
    lesson = { ...lesson, students: lesson.students.map((s, i) => (i === 1 ? { ...s, nickname: { ...s.nickname, number: 2 } } : s)) };
    const podium = podiumMessage(lesson);
    expect(podium).toEqual({
      t: 'podium',
      places: [
        { place: 1, nickname: { adjective: 0, animal: 0 } },
        { place: 2, nickname: { adjective: 1, animal: 1, number: 2 } },
        { place: 3, nickname: { adjective: 2, animal: 2 } },
        { place: 3, nickname: { adjective: 3, animal: 3 } },
      ],
    });
    const read = parseTeacherMessage(JSON.stringify(podium));
    expect(read).toEqual({ ...podium, places: podium.places.slice(0, 3) });
  });

  it('is empty while nobody has finished', () => {
    expect(podiumMessage(play([hello('s1', 'Eva')]))).toEqual({ t: 'podium', places: [] });
  });
});
