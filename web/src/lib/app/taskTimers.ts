import type { SettingsMap } from './records';

/** Seconds per task a contest may give; 0 means no timer. */
export const TASK_TIMERS = [0, 30, 15] as const;

export type TaskTimer = (typeof TASK_TIMERS)[number];

// The youngest children are never put against a clock.
const NO_TIMER_AGE_GROUP = 'najmensi';

export function isTaskTimer(seconds: unknown): seconds is TaskTimer {
  return (TASK_TIMERS as readonly unknown[]).includes(seconds);
}

export function taskTimerChoices(ageGroup: string): TaskTimer[] {
  return ageGroup === NO_TIMER_AGE_GROUP ? [] : [...TASK_TIMERS];
}

export function taskTimerFor(seconds: number, ageGroup: string): TaskTimer {
  if (ageGroup === NO_TIMER_AGE_GROUP) return 0;
  return isTaskTimer(seconds) ? seconds : 0;
}

/** Seconds per task that the setting `timer` asks for, within what the age group allows. */
export function settingsTaskTimer(settings: SettingsMap, ageGroup: string): TaskTimer {
  const seconds = settings.timer;
  return typeof seconds === 'number' ? taskTimerFor(seconds, ageGroup) : 0;
}

export function timerLabel(seconds: number): string {
  return seconds > 0 ? `⏱ ${seconds} s` : '';
}
