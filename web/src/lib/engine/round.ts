// The round's bookkeeping, apart from the screen: attempts per task, the counts and the result.

import { cleanRoundItems, type RoundItem } from './roundItems';
import { checkTask, type Response, type Task } from './task';
import type { Tier } from './tiers';

/** Answers a task gets before its right answer is shown: the first try and one retry. */
const MAX_ATTEMPTS = 2;
const MAX_ITEM_MS = 3_600_000;

export type Verdict = 'correct' | 'again' | 'wrong';

export interface TaskOutcome {
  task: Task;
  attempts: number;
  solved: boolean;
  durationMs: number;
  wrongOption?: string;
  answerText?: string;
}

export interface RoundProgress {
  done: number;
  total: number;
  first: number;
}

export interface RoundResult {
  tasks: number;
  first: number;
  retry: number;
  wrong: number;
  percent: number;
  grade: number;
  durationMs: number;
  roundId: string;
  items: RoundItem[];
  tier: Tier;
}

export class RoundRun {
  readonly outcomes: TaskOutcome[] = [];
  private attempts = 0;
  private wrongOption: string | undefined;
  private answerText: string | undefined;
  private shownAt: number;

  constructor(
    readonly tasks: readonly Task[],
    private readonly startedAt: number,
  ) {
    this.shownAt = startedAt;
  }

  /** When the current task was put in front of the child (active time). */
  get taskShownAt(): number {
    return this.shownAt;
  }

  /** The current task is shown from now on; its duration counts from here. */
  show(now: number): void {
    this.shownAt = now;
  }

  get current(): Task | undefined {
    return this.tasks[this.outcomes.length];
  }

  get finished(): boolean {
    return this.outcomes.length >= this.tasks.length;
  }

  /** Checks an answer to the current task at the given (active) time. */
  answer(response: Response, now: number): Verdict {
    const task = this.current;
    if (!task) throw new Error('round already finished');
    this.attempts++;
    if (checkTask(task, response).correct) {
      this.close(task, true, now);
      return 'correct';
    }
    this.noteWrong(response);
    if (this.attempts < MAX_ATTEMPTS) return 'again';
    this.close(task, false, now);
    return 'wrong';
  }

  /** The task's time ran out: it counts as not solved. */
  timeUp(now: number): void {
    const task = this.current;
    if (!task) return;
    this.attempts = Math.max(1, this.attempts);
    this.close(task, false, now);
  }

  progress(): RoundProgress {
    return {
      done: this.outcomes.length,
      total: this.tasks.length,
      first: this.outcomes.filter(isFirstTry).length,
    };
  }

  result(roundId: string, tier: Tier, now: number): RoundResult {
    const tasks = this.outcomes.length;
    const first = this.outcomes.filter(isFirstTry).length;
    const retry = this.outcomes.filter((o) => o.solved && o.attempts > 1).length;
    const percent = tasks ? Math.round((100 * (first + retry / 2)) / tasks) : 0;
    return {
      tasks,
      first,
      retry,
      wrong: tasks - first - retry,
      percent,
      grade: gradeFor(percent),
      durationMs: Math.max(0, Math.round(now - this.startedAt)),
      roundId,
      // The shared validator keeps only what the item form allows (for example emoji options).
      items: cleanRoundItems(this.outcomes.map(toItem)),
      tier,
    };
  }

  private noteWrong(response: Response): void {
    if (response.kind === 'option') this.wrongOption ??= response.value;
    else this.answerText ??= String(response.value);
  }

  private close(task: Task, solved: boolean, now: number): void {
    this.outcomes.push({
      task,
      attempts: this.attempts,
      solved,
      durationMs: Math.max(0, Math.round(now - this.shownAt)),
      ...(this.wrongOption !== undefined ? { wrongOption: this.wrongOption } : {}),
      ...(this.answerText !== undefined ? { answerText: this.answerText } : {}),
    });
    this.attempts = 0;
    this.wrongOption = undefined;
    this.answerText = undefined;
    this.shownAt = now;
  }
}

function isFirstTry(outcome: TaskOutcome): boolean {
  return outcome.solved && outcome.attempts === 1;
}

/** School grade 1 (best) to 5 from the round's percent. */
export function gradeFor(percent: number): number {
  if (percent >= 90) return 1;
  if (percent >= 75) return 2;
  if (percent >= 50) return 3;
  if (percent >= 25) return 4;
  return 5;
}

function toItem(outcome: TaskOutcome): RoundItem {
  const item: RoundItem = {
    taskId: outcome.task.id,
    taskVersion: outcome.task.version,
    firstTry: isFirstTry(outcome),
    solved: outcome.solved,
    attempts: outcome.attempts,
    durationMs: Math.min(outcome.durationMs, MAX_ITEM_MS),
  };
  if (outcome.wrongOption !== undefined) item.wrongOption = outcome.wrongOption;
  if (outcome.answerText !== undefined) item.answerText = outcome.answerText;
  return item;
}
