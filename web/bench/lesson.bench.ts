// Cost of folding pupils' frames into a 60-pupil lesson, against JSON.parse of the same frames.
// Run: cd web && npx vitest bench --run bench/lesson.bench.ts
import { bench, describe } from 'vitest';
import type { ClassroomEvent } from '../src/lib/platform/hostBridge';
import { applyClassroomEvent, emptyLesson, startAssignment, type Lesson } from '../src/lib/classroom/lesson';
import { assignMessage } from '../src/lib/classroom/lessonMessages';

const PUPILS = 60;
const FRAMES = 100_000;
const ROUNDS = 7;
const TARGET_RATIO = 4;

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

const idOf = (index: number) => `s${index + 1}`;
const events: ClassroomEvent[] = [];
for (let i = 0; i < PUPILS; i++) events.push({ kind: 'message', id: idOf(i), data: helloFrame(i) });
while (events.length < FRAMES) events.push({ kind: 'message', id: idOf(pick(PUPILS)), data: lessonFrame() });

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

function applyAll(): Lesson {
  let lesson = startAssignment(emptyLesson(), assign, 0);
  for (let i = 0; i < events.length; i++) lesson = applyClassroomEvent(lesson, events[i], i);
  return lesson;
}

let parsedSink = 0;
function parseAll(): void {
  for (let i = 0; i < events.length; i++) {
    const event = events[i];
    if (event.kind === 'message' && JSON.parse(event.data) !== null) parsedSink++;
  }
}

function timeMs(run: () => unknown): number {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Warm both paths, then alternate them so drift of the machine hits both alike.
applyAll();
parseAll();
const applyTimes: number[] = [];
const parseTimes: number[] = [];
for (let round = 0; round < ROUNDS; round++) {
  applyTimes.push(timeMs(applyAll));
  parseTimes.push(timeMs(parseAll));
}
const applyNs = (median(applyTimes) * 1e6) / FRAMES;
const parseNs = (median(parseTimes) * 1e6) / FRAMES;
const ratio = applyNs / parseNs;
const students = Object.keys(applyAll().students).length;
console.log(
  `lesson bench: ${FRAMES} frames, ${students} pupils; applyClassroomEvent ${applyNs.toFixed(0)} ns/event, ` +
    `JSON.parse ${parseNs.toFixed(0)} ns/frame; ratio ${ratio.toFixed(2)}× (target within ${TARGET_RATIO}×: ` +
    `${ratio <= TARGET_RATIO ? 'met' : 'NOT met'})`,
);

describe('100 000 pupil frames over a 60-pupil lesson', () => {
  bench('applyClassroomEvent', () => void applyAll(), { iterations: 5 });
  bench('JSON.parse', parseAll, { iterations: 5 });
});
