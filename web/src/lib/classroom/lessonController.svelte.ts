// The teacher's live lesson apart from its screen: the room, the pupils' events, the form, the
// timers and what is kept between openings.

import { containsProfanity } from '../app/profanity';
import { appState } from '../app/store.svelte';
import { taskTimerChoices } from '../app/taskTimers';
import type { AgeGroup } from '../engine/ageGroups';
import { findExercise } from '../engine/catalogue';
import type { TierOrChoice } from '../engine/tiers';
import { saveBlobFile } from '../platform/backupFile';
import {
  isDesktopHost,
  sendToClassroom,
  startClassroomHost,
  stopClassroomHost,
  type ClassroomEvent,
  type Unlisten,
} from '../platform/hostBridge';
import { lessonWorkSummary } from '../teacher/lessonWorkSummary';
import type { TeacherClass } from '../teacher/teacherClass';
import { announceRoom, makeAnnounceInfo, randomTeacherNick, type TeacherNick } from './announce';
import {
  applyClassroomEvent,
  emptyLesson,
  extendLesson,
  findStudent,
  lessonCounts,
  markIdle,
  restoredLesson,
  roundFromFinished,
  startAssignment,
  type Lesson,
} from './lesson';
import {
  assignMessage,
  classSettingsPart,
  endMessage,
  extendMessage,
  focusMessage,
  newSeed,
  parsePupilMessage,
  pauseMessage,
  teacherTextMessage,
  welcomeMessage,
  type FinishedMessage,
  type TeacherMessage,
} from './lessonMessages';
import { podiumMessage, rankResults, resultsCsv } from './lessonResults';
import { encodeRoomCode, isPrivateIpv4 } from './roomCode';
import { forgetLesson, readRecentLesson, readTeacherNick, saveLesson, TEACHER_NICK_KEY } from './savedLesson';
import { assignableGroups, assignTierChoices, lessonForAnalysis, minutesLeft, resultsFileName, shownPupils } from './teacherLesson';

export const NOT_DESKTOP = 'Sieťový režim sa spúšťa vo Windows aplikácii Lumor na počítači učiteľa.';
export const NOT_LAN = 'Počítač nie je v lokálnej sieti učebne (nenašla sa súkromná IP adresa).';
const UNSUITABLE_MESSAGE = 'Správa obsahuje nevhodné slovo.';
const IDLE_CHECK_MS = 5000;
const SAVE_AFTER_MS = 1000;
const ANNOUNCE_AFTER_MS = 400;
const EXTRA_MINUTES = 5;
const REPLACE_UNEXPORTED =
  'Zadať novú úlohu? Výsledky terajšej úlohy ste ešte nestiahli. Karty aj CSV potom budú obsahovať len novú úlohu.';

function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  return failure instanceof Error ? failure.message : String(failure);
}

// A pupil who has just left is no reason to stop the lesson.
function send(data: TeacherMessage, to?: string): void {
  sendToClassroom(data, to).catch(() => {});
}

function meta() {
  return appState.repo?.rawStore;
}

export class LessonController {
  #lesson = $state.raw<Lesson>(emptyLesson());
  #className = $state('');
  #teacherNick = $state.raw<TeacherNick | null>(null);
  code = $state('');
  ip = $state<string | null>(null);
  error = $state('');
  ageGroup = $state<AgeGroup>('cyklus1');
  exerciseKey = $state('');
  count = $state(10);
  minutes = $state(15);
  message = $state('');
  messageAlert = $state('');
  contest = $state(false);
  tier = $state<TierOrChoice>('core');
  timer = $state(0);
  now = $state(Date.now());
  restoredAt = $state<number | null>(null);
  teacherClass = $state.raw<TeacherClass | null>(null);
  applyClassSettings = $state(true);
  analysisOpen = $state(false);
  podiumOpen = $state(false);
  diplomaOpen = $state(false);
  /** "Ukončiť hodinu" was sent; a new assignment goes on with whoever comes back. */
  ended = $state(false);

  readonly tierChoices = $derived(assignTierChoices(this.exerciseKey, this.ageGroup, this.contest));
  readonly exerciseGroups = $derived(assignableGroups(this.ageGroup));
  readonly timerChoices = $derived(taskTimerChoices(this.ageGroup));
  readonly counts = $derived(lessonCounts(this.lesson));
  readonly pupils = $derived(shownPupils(this.lesson));
  readonly workSummary = $derived(lessonWorkSummary(this.lesson.students));
  readonly ranking = $derived(this.lesson.assignment?.contest ? rankResults(this.lesson) : []);
  readonly left = $derived(this.ended ? null : minutesLeft(this.lesson.endsAt, this.now));
  readonly analysis = $derived(lessonForAnalysis(this.pupils));
  readonly assignedTitle = $derived(
    this.lesson.assignment ? (findExercise(this.lesson.assignment.exerciseKey)?.title ?? '') : '',
  );

  private unlisten: Unlisten | undefined;
  private idleTimer: ReturnType<typeof setInterval> | undefined;
  private saveTimer: ReturnType<typeof setTimeout> | undefined;
  private announceTimer: ReturnType<typeof setTimeout> | undefined;
  private closed = false;
  /** The room answers pupils; only then is the lesson worth keeping. */
  private running = false;
  /** Results as they were when last saved to a file. */
  private exported: ReadonlySet<unknown> = new Set();

  get lesson(): Lesson {
    return this.#lesson;
  }

  get className(): string {
    return this.#className;
  }

  set className(name: string) {
    this.#className = name;
    this.saveSoon();
    this.announceSoon();
  }

  get teacherNick(): TeacherNick | null {
    return this.#teacherNick;
  }

  /** Whether some pupil's result of this lesson has not been saved to a file yet. */
  get unexported(): boolean {
    return this.#lesson.students.some(({ result }) => result !== null && !this.exported.has(result));
  }

  private update(next: Lesson): void {
    if (next === this.#lesson) return;
    this.#lesson = next;
    this.saveSoon();
  }

  /** Restores a recent lesson and starts the room; the lesson runs until `close`. */
  async open(): Promise<void> {
    appState.track('feature:classroom-host');
    await this.restore();
    if (this.closed) return;
    if (!isDesktopHost()) {
      this.error = NOT_DESKTOP;
      return;
    }
    this.teacherClass = await appState.selectedTeacherClass().catch(() => null);
    this.#teacherNick = await this.loadTeacherNick();
    if (this.closed) return;
    await this.startRoom();
    if (this.closed) return;
    this.idleTimer = setInterval(() => {
      this.now = Date.now();
      this.update(markIdle(this.#lesson, this.now));
    }, IDLE_CHECK_MS);
  }

  close(): void {
    this.closed = true;
    clearInterval(this.idleTimer);
    clearTimeout(this.saveTimer);
    clearTimeout(this.announceTimer);
    this.unlisten?.();
    if (isDesktopHost()) stopClassroomHost().catch(() => {});
  }

  private classSettings() {
    return this.teacherClass && this.applyClassSettings ? classSettingsPart(this.teacherClass) : undefined;
  }

  private async restore(): Promise<void> {
    const store = meta();
    if (!store) return;
    const saved = await readRecentLesson(store, Date.now()).catch(() => null);
    if (!saved || this.closed) return;
    // Taken back as it was saved: it is not a change, so the saved time stays.
    this.#lesson = restoredLesson(saved.cls);
    this.#className = saved.className;
    this.restoredAt = saved.savedAt;
  }

  private async loadTeacherNick(): Promise<TeacherNick> {
    const store = meta();
    const stored = store ? readTeacherNick(await store.get('meta', TEACHER_NICK_KEY).catch(() => null)) : null;
    if (stored) return stored;
    const fresh = randomTeacherNick();
    await store?.put('meta', TEACHER_NICK_KEY, fresh).catch(() => {});
    return fresh;
  }

  async otherNick(): Promise<void> {
    const fresh = randomTeacherNick();
    this.#teacherNick = fresh;
    this.announceSoon();
    await meta()?.put('meta', TEACHER_NICK_KEY, fresh).catch(() => {});
  }

  private syncContestRound(finished: FinishedMessage): void {
    const repo = appState.repo;
    if (!repo || !appState.parent.contestSync) return;
    const round = roundFromFinished(finished, appState.deviceId, new Date().toISOString());
    if (round) repo.appendRound(round).catch(() => {});
  }

  private greet(id: string): void {
    const pupil = findStudent(this.lesson, id);
    send(welcomeMessage(this.className, pupil?.nickname, this.classSettings()), id);
    const { assignment, paused, focus } = this.lesson;
    if (assignment) {
      send(assignment, id);
      if (paused) send(pauseMessage(true), id);
    }
    if (focus) send(focusMessage(true), id);
  }

  /** Folds one pupil event into the lesson and answers a newcomer. */
  onClassroomEvent(event: ClassroomEvent): void {
    const parsed = event.kind === 'message' ? parsePupilMessage(event.data) : null;
    if (parsed?.t === 'finished') {
      const pupil = findStudent(this.lesson, event.id);
      if (pupil && pupil.status !== 'offline') this.syncContestRound(parsed);
    }
    this.update(applyClassroomEvent(this.#lesson, event, Date.now()));
    if (parsed?.t === 'hello') this.greet(event.id);
  }

  private async startRoom(): Promise<void> {
    try {
      const room = await startClassroomHost((event) => this.onClassroomEvent(event));
      if (this.closed) {
        room.unlisten();
        await stopClassroomHost();
        return;
      }
      this.unlisten = room.unlisten;
      this.ip = room.ip;
      if (room.ip === null || !isPrivateIpv4(room.ip)) {
        this.error = NOT_LAN;
        return;
      }
      this.code = encodeRoomCode(room.ip, room.port);
      this.running = true;
      this.announceSoon();
    } catch (failure) {
      if (!this.closed) this.error = errorText(failure);
    }
  }

  // Announce once the typing stops; a newer change replaces the pending announcement.
  private announceSoon(): void {
    clearTimeout(this.announceTimer);
    if (!this.code || !this.#teacherNick) return;
    const info = makeAnnounceInfo(this.#className, this.#teacherNick, this.code);
    this.announceTimer = setTimeout(() => announceRoom(info).catch(() => {}), ANNOUNCE_AFTER_MS);
  }

  // An untouched new lesson never overwrites the one saved before it.
  private saveSoon(): void {
    const cls = this.#lesson;
    if (!this.running || (!cls.assignment && cls.students.length === 0)) return;
    const saved = { savedAt: Date.now(), cls, className: this.#className };
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => {
      const store = meta();
      if (store) saveLesson(store, saved).catch(() => {});
    }, SAVE_AFTER_MS);
  }

  changeAgeGroup(group: AgeGroup): void {
    this.ageGroup = group;
    this.exerciseKey = '';
  }

  changeContest(): void {
    if (this.contest && this.tier === 'choice') this.tier = 'core';
  }

  assign(): void {
    if (this.#lesson.assignment && this.unexported && !confirm(REPLACE_UNEXPORTED)) return;
    const assignment = assignMessage({
      exerciseKey: this.exerciseKey,
      count: this.count,
      seed: newSeed(),
      minutes: this.minutes,
      contest: this.contest,
      timer: this.timer,
      ageGroup: this.ageGroup,
      tier: this.tierChoices.includes(this.tier) ? this.tier : 'core',
      classSettings: this.classSettings(),
    });
    this.podiumOpen = false;
    appState.track(this.contest ? 'feature:contest' : 'feature:classroom-assign');
    this.now = Date.now();
    this.ended = false;
    this.update(startAssignment(this.#lesson, assignment, this.now));
    send(assignment);
  }

  togglePause(): void {
    const paused = !this.#lesson.paused;
    this.update({ ...this.#lesson, paused });
    send(pauseMessage(paused));
  }

  addTime(): void {
    this.now = Date.now();
    this.update(extendLesson(this.#lesson, EXTRA_MINUTES, this.now));
    send(extendMessage(EXTRA_MINUTES));
  }

  toggleFocus(): void {
    const on = !this.#lesson.focus;
    this.update({ ...this.#lesson, focus: on });
    send(focusMessage(on));
  }

  sendText(): void {
    if (containsProfanity(this.message)) {
      this.message = '';
      this.messageAlert = UNSUITABLE_MESSAGE;
      return;
    }
    send(teacherTextMessage(this.message));
    this.message = '';
  }

  async exportResults(): Promise<void> {
    const lesson = this.#lesson;
    const blob = new Blob([resultsCsv(lesson, this.assignedTitle)], { type: 'text/csv;charset=utf-8' });
    // The results stay here either way, so a failed save can simply be tried again.
    try {
      if (await saveBlobFile(resultsFileName(this.#className, new Date()), blob, 'csv')) {
        this.exported = new Set(lesson.students.map(({ result }) => result));
      }
    } catch (error) {
      alert(errorText(error));
    }
  }

  endLesson(): void {
    if (!confirm('Ukončiť hodinu? Žiaci sa odpoja. Výsledky si môžete stiahnuť.')) return;
    this.ended = true;
    send(endMessage());
  }

  newLesson(): void {
    if (!confirm('Začať novú hodinu? Obnovené výsledky sa zahodia (stiahnite si ich najprv v CSV).')) return;
    clearTimeout(this.saveTimer);
    this.#lesson = emptyLesson();
    this.restoredAt = null;
    this.ended = false;
    const store = meta();
    if (store) forgetLesson(store).catch(() => {});
  }

  showWinners(): void {
    this.podiumOpen = true;
    send(podiumMessage(this.#lesson));
  }

  openAnalysis(): void {
    this.analysisOpen = true;
    appState.track('feature:lesson-analysis');
  }
}
