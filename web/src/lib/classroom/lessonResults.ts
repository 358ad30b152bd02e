// What a lesson's results become: the CSV table, the contest ranking and the podium message.
import { tierName } from '../engine/tiers';
import type { Lesson, LessonStudent } from './lesson';
import type { PodiumMessage, PodiumNickname } from './lessonMessages';

export interface RankedStudent {
  place: number;
  student: LessonStudent;
}

const SLOVAK = new Intl.Collator('sk');

const CSV_HEADER = [
  'Meno',
  'Cvičenie',
  'Stupeň',
  'Úloh',
  'Na prvý pokus',
  'Na druhý pokus',
  'Nevyšlo',
  'Úspešnosť %',
  'Známka',
  'Čas (s)',
  'Mimo Lumora (×)',
];

const BOM = '\uFEFF';
// A carriage return is quoted too: spreadsheet programs end a row at it.
const NEEDS_QUOTES = /[;"\n\r]/;

function csvCell(text: string): string {
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** The shortest decimal text of a number, never in exponent form (1e-7 is "0.0000001"). */
export function decimalText(value: number): string {
  const text = String(value);
  const e = text.indexOf('e');
  if (e < 0) return text;
  const sign = text.startsWith('-') ? '-' : '';
  const mantissa = text.slice(sign.length, e);
  const exponent = Number(text.slice(e + 1));
  const point = mantissa.indexOf('.');
  const digits = mantissa.replace('.', '');
  const pointAt = (point < 0 ? mantissa.length : point) + exponent;
  if (pointAt <= 0) return `${sign}0.${'0'.repeat(-pointAt)}${digits}`;
  if (pointAt >= digits.length) return sign + digits + '0'.repeat(pointAt - digits.length);
  return `${sign}${digits.slice(0, pointAt)}.${digits.slice(pointAt)}`;
}

function byName(a: LessonStudent, b: LessonStudent): number {
  return SLOVAK.compare(a.name, b.name);
}

function resultCells(student: LessonStudent, lesson: Lesson): string[] {
  const result = student.result;
  if (!result) return ['', '', '', '', '', '', '', ''];
  return [
    lesson.assignment?.tier ? tierName(result.tier ?? 'core') : '',
    String(result.tasks),
    String(result.first),
    String(result.retry),
    String(result.wrong),
    decimalText(result.percent),
    result.grade === null ? '' : String(result.grade),
    String(Math.round(result.durationMs / 1000)),
  ];
}

export function resultsCsv(lesson: Lesson, exerciseTitle: string): string {
  const rows = [CSV_HEADER];
  for (const student of [...lesson.students].sort(byName)) {
    rows.push([student.name, exerciseTitle, ...resultCells(student, lesson), String(student.away?.count ?? 0)]);
  }
  return BOM + rows.map((row) => row.map(csvCell).join(';') + '\r\n').join('');
}

type RankKey = [number, number, number];

function rankKey(student: LessonStudent, timed: boolean): RankKey {
  const result = student.result!;
  // Timed contests compare tenths of a second, so a photo finish within 0.05 s is a tie.
  return [-result.first, result.wrong, timed ? Math.round(result.durationMs / 100) : 0];
}

function compareKeys(a: RankKey, b: RankKey): number {
  return a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
}

export function rankResults(lesson: Lesson): RankedStudent[] {
  const timed = lesson.assignment?.timer !== undefined;
  const keyed = lesson.students
    .filter((student) => student.result)
    .map((student) => ({ student, key: rankKey(student, timed) }))
    .sort((a, b) => compareKeys(a.key, b.key) || byName(a.student, b.student));
  const ranked: RankedStudent[] = [];
  keyed.forEach(({ student, key }, index) => {
    const tied = index > 0 && compareKeys(keyed[index - 1].key, key) === 0;
    ranked.push({ place: tied ? ranked[index - 1].place : index + 1, student });
  });
  return ranked;
}

function podiumNickname({ nickname }: LessonStudent): PodiumNickname {
  const words: PodiumNickname = { adjective: nickname.adjective, animal: nickname.animal };
  if (typeof nickname.number === 'number') words.number = nickname.number;
  return words;
}

/** Every pupil placed 1 to 3; ties can make more than three entries, pupils read the first three. */
export function podiumMessage(lesson: Lesson): PodiumMessage {
  return {
    t: 'podium',
    places: rankResults(lesson)
      .filter(({ place }) => place <= 3)
      .map(({ place, student }) => ({ place, nickname: podiumNickname(student) })),
  };
}
