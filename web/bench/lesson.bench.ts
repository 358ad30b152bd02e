// Cost of folding pupils' frames into a 60-pupil lesson, against JSON.parse of the same frames:
// a lesson's mix, and the small frames (ping, help, away) alone.
// Run: cd web && npx vitest run --config bench/vitest.config.ts bench/lesson.bench.ts
import { test } from 'vitest';
import { reportFigure } from './figures';
import type { ClassroomEvent } from '../src/lib/platform/hostBridge';
import { applyClassroomEvent, emptyLesson, startAssignment, type Lesson } from '../src/lib/classroom/lesson';
import { assignMessage } from '../src/lib/classroom/lessonMessages';

const PUPILS = 60;
const FRAMES = 100_000;
const WARM_UP = 3;
const PAIRS = 21;
const TARGET_RATIO = 2;

function rng(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const random = rng(47820);
const pick = (n: number) => Math.floor(random() * n);
const ULID_CHARS = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const ulid = () => Array.from({ length: 26 }, () => ULID_CHARS[pick(32)]).join('');
const NAMES = ['Anna', 'Ďuro', 'Šimon', 'Žofia', 'Ľubo', 'Kristína', 'Matej', 'Tereza'];
const SEED = 1234567;

function helloFrame(index: number): string {
  return JSON.stringify({
    t: 'hello',
    v: 1,
    name: `${NAMES[index % NAMES.length]} Nováková`,
    nickname: { adjective: index % 36, animal: index % 42 },
    ageGroup: 'cyklus1',
    profileId: ulid(),
  });
}

function finishedFrame(): string {
  const items = Array.from({ length: 10 }, (_, i) => ({
    taskId: `math:add/${i}`,
    taskVersion: 1,
    firstTry: i % 3 !== 0,
    solved: true,
    attempts: 1 + (i % 3 === 0 ? 1 : 0),
    durationMs: 4000 + pick(4000),
  }));
  return JSON.stringify({
    t: 'finished',
    exerciseKey: 'math:add-20',
    tasks: 10,
    first: 7,
    retry: 3,
    wrong: 0,
    percent: 85.5,
    grade: 1,
    durationMs: 61234,
    roundId: ulid(),
    profileId: ulid(),
    seed: SEED,
    items,
  });
}

function lessonFrame(): string {
  const roll = random();
  if (roll < 0.8) return JSON.stringify({ t: 'progress', exerciseKey: 'math:add-20', done: pick(10), total: 10, first: pick(10) });
  if (roll < 0.88) return JSON.stringify({ t: 'ping' });
  if (roll < 0.92) return JSON.stringify({ t: 'away', ms: pick(2) === 0 ? 0 : 1 + pick(60_000) });
  if (roll < 0.96) return JSON.stringify({ t: 'help', on: pick(2) === 0 });
  return finishedFrame();
}

function smallFrame(): string {
  const roll = random();
  if (roll < 0.4) return JSON.stringify({ t: 'ping' });
  if (roll < 0.7) return JSON.stringify({ t: 'away', ms: pick(2) === 0 ? 0 : 1 + pick(60_000) });
  return JSON.stringify({ t: 'help', on: pick(2) === 0 });
}

const idOf = (index: number) => `s${index + 1}`;

function frames(next: () => string): ClassroomEvent[] {
  const events: ClassroomEvent[] = [];
  for (let i = 0; i < PUPILS; i++) events.push({ kind: 'message', id: idOf(i), data: helloFrame(i) });
  while (events.length < FRAMES) events.push({ kind: 'message', id: idOf(pick(PUPILS)), data: next() });
  return events;
}

const assign = assignMessage({
  exerciseKey: 'math:add-20',
  count: 10,
  seed: SEED,
  minutes: 15,
  contest: false,
  timer: 0,
  ageGroup: 'cyklus1',
  tier: 'core',
});

function applyAll(events: readonly ClassroomEvent[]): Lesson {
  let lesson = startAssignment(emptyLesson(), assign, 0);
  for (let i = 0; i < events.length; i++) lesson = applyClassroomEvent(lesson, events[i], i);
  return lesson;
}

let parsedSink = 0;
function parseAll(events: readonly ClassroomEvent[]): void {
  for (let i = 0; i < events.length; i++) {
    const event = events[i];
    if (event.kind === 'message' && JSON.parse(event.data) !== null) parsedSink++;
  }
}

function nsPerEvent(run: () => unknown): number {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / FRAMES;
}

// Warm both paths, then time them in pairs so that drift of the machine hits both alike.
function measure(figure: string, events: readonly ClassroomEvent[]): void {
  for (let i = 0; i < WARM_UP; i++) {
    applyAll(events);
    parseAll(events);
  }
  const ours: number[] = [];
  const baseline: number[] = [];
  for (let pair = 0; pair < PAIRS; pair++) {
    ours.push(nsPerEvent(() => applyAll(events)));
    baseline.push(nsPerEvent(() => parseAll(events)));
  }
  if (applyAll(events).students.length !== PUPILS) throw new Error('the lesson lost pupils');
  reportFigure(figure, 'ns', ours, baseline, TARGET_RATIO);
}

test('lesson reducer per event against JSON.parse', () => {
  measure('lesson reducer, lesson mix (per event vs JSON.parse)', frames(lessonFrame));
  measure('lesson reducer, small frames (per event vs JSON.parse)', frames(smallFrame));
});
