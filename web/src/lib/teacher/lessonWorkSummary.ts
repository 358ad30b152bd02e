// How a live lesson's pupils stand, in the teacher workspace's four work states.
import type { StudentStatus } from '../classroom/lesson';

export type WorkState = 'done' | 'working' | 'help' | 'none';

export interface WorkStateCount {
  state: WorkState;
  count: number;
}

export const WORK_STATE_LABELS: Record<WorkState, string> = {
  done: 'hotovo',
  working: 'pracuje',
  help: 'potrebuje pomoc',
  none: 'čaká',
};

/** Names of the style variables that colour each state. */
export const WORK_STATE_COLOURS: Record<WorkState, string> = {
  done: '--st-done',
  working: '--st-working',
  help: '--st-help',
  none: '--st-none',
};

const ORDER: readonly WorkState[] = ['done', 'working', 'help', 'none'];

// An idle pupil is shown among those who need the teacher.
const STATE_OF: Record<StudentStatus, WorkState | null> = {
  done: 'done',
  working: 'working',
  help: 'help',
  idle: 'help',
  waiting: 'none',
  offline: null,
};

export function lessonWorkSummary(pupils: readonly { status: StudentStatus }[]): WorkStateCount[] {
  const counts = new Map<WorkState, number>();
  for (const { status } of pupils) {
    const state = STATE_OF[status];
    if (state) counts.set(state, (counts.get(state) ?? 0) + 1);
  }
  return ORDER.filter((state) => counts.has(state)).map((state) => ({ state, count: counts.get(state)! }));
}
