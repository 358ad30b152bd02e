// The live lesson's two directions of small JSON messages. The readers never throw: a frame
// outside its form gives null, texts and lists are cut, optional fields that fail are dropped.
import { cleanNickname, type Nickname } from '../app/nicknames';
import { containsProfanity } from '../app/profanity';
import { cleanSettingsMap, type RoundCounts, type SettingsMap } from '../app/records';
import { isUlid } from '../app/ulid';
import { TASK_TIMERS, taskTimerFor } from '../app/taskTimers';
import { cleanRoundItems, type RoundItem } from '../engine/roundItems';
import type { TierOrChoice } from '../engine/tiers';

// Profile and round ids of the messages are ULIDs; the protocol's users find the check here.
export { isUlid };

export interface NicknameWords {
  adjective: number;
  animal: number;
}

export interface HelloMessage {
  t: 'hello';
  v: number;
  name: string;
  nickname: NicknameWords;
  ageGroup: string;
  profileId?: string;
}

export interface ProgressMessage {
  t: 'progress';
  exerciseKey: string;
  done: number;
  total: number;
  first: number;
}

export interface FinishedMessage extends RoundCounts {
  t: 'finished';
  exerciseKey: string;
  roundId?: string;
  profileId?: string;
  items?: RoundItem[];
  tier?: 'extended' | 'challenge';
  seed?: number;
}

export interface HelpMessage {
  t: 'help';
  on: boolean;
}

export interface AwayMessage {
  t: 'away';
  ms: number;
}

export interface PingMessage {
  t: 'ping';
}

export type PupilMessage = HelloMessage | ProgressMessage | FinishedMessage | HelpMessage | AwayMessage | PingMessage;

export interface ClassSettingsPart {
  classId?: string;
  settings: SettingsMap;
}

export interface WelcomeMessage {
  t: 'welcome';
  v: number;
  className: string;
  nickname?: Nickname;
  classSettings?: ClassSettingsPart;
}

export type AssignTier = Exclude<TierOrChoice, 'core'>;
export type AssignTimer = Exclude<(typeof TASK_TIMERS)[number], 0>;

export interface AssignMessage {
  t: 'assign';
  exerciseKey: string;
  count: number;
  seed: number;
  minutes: number | null;
  contest?: true;
  timer?: AssignTimer;
  tier?: AssignTier;
  classSettings?: ClassSettingsPart;
}

export interface FocusMessage {
  t: 'focus';
  on: boolean;
}

export interface PauseMessage {
  t: 'pause';
  on: boolean;
}

export interface ExtendMessage {
  t: 'extend';
  minutes: number;
}

export interface TeacherTextMessage {
  t: 'message';
  text: string;
}

export interface PodiumNickname {
  adjective: number;
  animal: number;
  number?: number;
}

export interface PodiumPlace {
  place: number;
  nickname: PodiumNickname;
}

export interface PodiumMessage {
  t: 'podium';
  places: PodiumPlace[];
}

export interface EndMessage {
  t: 'end';
}

export type TeacherMessage =
  | WelcomeMessage
  | AssignMessage
  | FocusMessage
  | PauseMessage
  | ExtendMessage
  | TeacherTextMessage
  | PodiumMessage
  | EndMessage;

type Raw = Record<string, unknown>;

const NAME_MAX = 20;
const AGE_GROUP_MAX = 20;
const EXERCISE_KEY_MAX = 60;
const CLASS_NAME_MAX = 60;
const CLASS_NAME_FIELD_MAX = 20;
const TEXT_MAX = 200;
const COUNTER_MAX = 100;
const PODIUM_READ = 3;
const CLASS_SETTINGS_JSON_MAX = 8192;
const CLASS_ID = /^[A-Za-z0-9_-]{1,40}$/;
const TIMERS_ABOVE_ZERO: readonly unknown[] = TASK_TIMERS.filter((seconds) => seconds > 0);

function isRaw(value: unknown): value is Raw {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isInt(value: unknown): value is number {
  return Number.isInteger(value);
}

function isIntIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max;
}

function isCounter(value: unknown): value is number {
  return isIntIn(value, 0, COUNTER_MAX);
}

/** The first word of a typed name, letters and hyphens only, at most 20 code units. */
export function firstName(value: unknown): string {
  if (typeof value !== 'string') return '';
  const word = value.normalize('NFC').trim().split(/\s/u, 1)[0];
  return word.replace(/[^\p{L}-]/gu, '').slice(0, NAME_MAX);
}

/** The optional class settings part of "welcome" and "assign", or null when it must be dropped. */
export function readClassSettings(value: unknown): ClassSettingsPart | null {
  if (!isRaw(value)) return null;
  const settings = cleanSettingsMap(value.settings);
  if (!settings || JSON.stringify(settings).length > CLASS_SETTINGS_JSON_MAX) return null;
  const { classId } = value;
  return typeof classId === 'string' && CLASS_ID.test(classId) ? { classId, settings } : { settings };
}

function readFrame(text: unknown): Raw | null {
  if (typeof text !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return isRaw(value) ? value : null;
}

function readHello(raw: Raw): HelloMessage | null {
  const { v, nickname, ageGroup } = raw;
  if (!isIntIn(v, 0, 1000) || !isRaw(nickname) || typeof ageGroup !== 'string') return null;
  const { adjective, animal } = nickname;
  if (!isIntIn(adjective, 0, 50) || !isIntIn(animal, 0, 50)) return null;
  const name = firstName(raw.name);
  if (!name) return null;
  const hello: HelloMessage = {
    t: 'hello',
    v,
    name,
    nickname: { adjective, animal },
    ageGroup: ageGroup.slice(0, AGE_GROUP_MAX),
  };
  if (isUlid(raw.profileId)) hello.profileId = raw.profileId;
  return hello;
}

function readProgress(raw: Raw): ProgressMessage | null {
  const { exerciseKey, done, total, first } = raw;
  if (typeof exerciseKey !== 'string' || !isCounter(done) || !isCounter(total) || !isCounter(first)) return null;
  return { t: 'progress', exerciseKey: exerciseKey.slice(0, EXERCISE_KEY_MAX), done, total, first };
}

function readFinished(raw: Raw): FinishedMessage | null {
  const { exerciseKey, tasks, first, retry, wrong, percent, grade, durationMs } = raw;
  if (typeof exerciseKey !== 'string') return null;
  if (!isCounter(tasks) || !isCounter(first) || !isCounter(retry) || !isCounter(wrong)) return null;
  if (typeof percent !== 'number' || !Number.isFinite(percent)) return null;
  if (grade !== null && !isIntIn(grade, 0, 5)) return null;
  if (!isIntIn(durationMs, 0, 1_000_000_000)) return null;
  const finished: FinishedMessage = {
    t: 'finished',
    exerciseKey: exerciseKey.slice(0, EXERCISE_KEY_MAX),
    tasks,
    first,
    retry,
    wrong,
    percent: Math.min(100, Math.max(0, percent)),
    grade,
    durationMs,
  };
  if (isUlid(raw.roundId) && isUlid(raw.profileId)) {
    finished.roundId = raw.roundId;
    finished.profileId = raw.profileId;
  }
  if (Array.isArray(raw.items)) finished.items = cleanRoundItems(raw.items).slice(0, tasks);
  if (raw.tier === 'extended' || raw.tier === 'challenge') finished.tier = raw.tier;
  if (isInt(raw.seed)) finished.seed = raw.seed;
  return finished;
}

export function parsePupilMessage(text: string): PupilMessage | null {
  const raw = readFrame(text);
  if (!raw) return null;
  switch (raw.t) {
    case 'hello':
      return readHello(raw);
    case 'progress':
      return readProgress(raw);
    case 'finished':
      return readFinished(raw);
    case 'help':
      return typeof raw.on === 'boolean' ? { t: 'help', on: raw.on } : null;
    case 'away':
      return isIntIn(raw.ms, 0, 86_400_000) ? { t: 'away', ms: raw.ms } : null;
    case 'ping':
      return { t: 'ping' };
    default:
      return null;
  }
}

function readWelcome(raw: Raw): WelcomeMessage | null {
  const { v, className } = raw;
  if (!isInt(v) || typeof className !== 'string') return null;
  const welcome: WelcomeMessage = { t: 'welcome', v, className: className.slice(0, CLASS_NAME_MAX) };
  const nickname = cleanNickname(raw.nickname);
  if (nickname) welcome.nickname = nickname;
  const classSettings = readClassSettings(raw.classSettings);
  if (classSettings) welcome.classSettings = classSettings;
  return welcome;
}

function isAssignTier(value: unknown): value is AssignTier {
  return value === 'extended' || value === 'challenge' || value === 'choice';
}

function readAssign(raw: Raw): AssignMessage | null {
  const { exerciseKey, count, seed, minutes } = raw;
  if (typeof exerciseKey !== 'string' || !isInt(count) || !isInt(seed)) return null;
  if (minutes !== null && !isInt(minutes)) return null;
  const assign: AssignMessage = { t: 'assign', exerciseKey, count, seed, minutes };
  if (raw.contest === true) assign.contest = true;
  if (TIMERS_ABOVE_ZERO.includes(raw.timer)) assign.timer = raw.timer as AssignTimer;
  if (isAssignTier(raw.tier)) assign.tier = raw.tier;
  const classSettings = readClassSettings(raw.classSettings);
  if (classSettings) assign.classSettings = classSettings;
  return assign;
}

function readPodiumPlace(value: unknown): PodiumPlace | null {
  if (!isRaw(value) || !isInt(value.place) || !isRaw(value.nickname)) return null;
  const { adjective, animal, number } = value.nickname;
  if (!isInt(adjective) || !isInt(animal)) return null;
  const nickname: PodiumNickname = { adjective, animal };
  if (isIntIn(number, 2, 999)) nickname.number = number;
  return { place: value.place, nickname };
}

function readPodium(raw: Raw): PodiumMessage | null {
  if (!Array.isArray(raw.places)) return null;
  const places: PodiumPlace[] = [];
  for (const entry of raw.places.slice(0, PODIUM_READ)) {
    const place = readPodiumPlace(entry);
    if (!place) return null;
    places.push(place);
  }
  return { t: 'podium', places };
}

export function parseTeacherMessage(text: string): TeacherMessage | null {
  const raw = readFrame(text);
  if (!raw) return null;
  switch (raw.t) {
    case 'welcome':
      return readWelcome(raw);
    case 'assign':
      return readAssign(raw);
    case 'focus':
    case 'pause':
      return typeof raw.on === 'boolean' ? { t: raw.t, on: raw.on } : null;
    case 'extend':
      return isInt(raw.minutes) ? { t: 'extend', minutes: raw.minutes } : null;
    case 'message':
      return typeof raw.text === 'string' ? { t: 'message', text: raw.text.slice(0, TEXT_MAX) } : null;
    case 'podium':
      return readPodium(raw);
    case 'end':
      return { t: 'end' };
    default:
      return null;
  }
}

// Writers of the teacher's side: `t` first, then the keys in the order pupils' readers list them.

/** "welcome" for one pupil; an unsuitable class name is sent as the empty text. */
export function welcomeMessage(
  className: string,
  nickname?: Nickname,
  classSettings?: ClassSettingsPart,
): WelcomeMessage {
  const name = className.slice(0, CLASS_NAME_FIELD_MAX);
  const welcome: WelcomeMessage = { t: 'welcome', v: 1, className: containsProfanity(name) ? '' : name };
  const clean = nickname && cleanNickname(nickname);
  if (clean) welcome.nickname = clean;
  if (classSettings) welcome.classSettings = classSettings;
  return welcome;
}

/** The selected class's settings as pupils will read them, or undefined when they would drop them. */
export function classSettingsPart(teacherClass: { id: string; settings: unknown }): ClassSettingsPart | undefined {
  return readClassSettings({ classId: teacherClass.id, settings: teacherClass.settings }) ?? undefined;
}

/** A fresh assignment seed, 0..2^31 − 1. */
export function newSeed(random: () => number = Math.random): number {
  return Math.floor(random() * 2 ** 31);
}

export interface AssignForm {
  exerciseKey: string;
  count: number;
  seed: number;
  /** 0 or less: no time limit. */
  minutes: number;
  contest: boolean;
  /** Seconds per task; sent only in contests and only when the age group allows a timer. */
  timer: number;
  ageGroup: string;
  /** The chosen tier, already limited to the exercise's tier choices. */
  tier: TierOrChoice;
  classSettings?: ClassSettingsPart;
}

const COUNT_MIN = 3;
const COUNT_MAX = 30;

export function assignMessage(form: AssignForm): AssignMessage {
  const count = Number.isFinite(form.count) ? Math.min(COUNT_MAX, Math.max(COUNT_MIN, Math.round(form.count))) : COUNT_MIN;
  const minutes = Number.isFinite(form.minutes) ? Math.round(form.minutes) : 0;
  const assign: AssignMessage = {
    t: 'assign',
    exerciseKey: form.exerciseKey,
    count,
    seed: form.seed,
    minutes: minutes > 0 ? minutes : null,
  };
  if (form.contest) {
    assign.contest = true;
    const timer = taskTimerFor(form.timer, form.ageGroup);
    if (timer !== 0) assign.timer = timer;
  }
  if (isAssignTier(form.tier)) assign.tier = form.tier;
  if (form.classSettings) assign.classSettings = form.classSettings;
  return assign;
}

export function focusMessage(on: boolean): FocusMessage {
  return { t: 'focus', on };
}

export function pauseMessage(on: boolean): PauseMessage {
  return { t: 'pause', on };
}

export function extendMessage(minutes: number): ExtendMessage {
  return { t: 'extend', minutes };
}

/** The teacher's note, trimmed and cut; checking it for unsuitable words is the screen's job. */
export function teacherTextMessage(text: string): TeacherTextMessage {
  return { t: 'message', text: text.trim().slice(0, TEXT_MAX) };
}

export function endMessage(): EndMessage {
  return { t: 'end' };
}
