export interface TaskOption {
  /** What the checker compares; also reported as the wrong option. */
  value: string;
  label: string;
}

/** One generated task. `choice` is answered by an option, `number` by a typed whole number. */
export interface Task {
  id: string;
  version: number;
  type: 'choice' | 'number';
  prompt: string;
  /** Emoji shown above the prompt. */
  picture?: string;
  options?: TaskOption[];
  answer: string;
}

export type Response = { kind: 'option'; value: string } | { kind: 'number'; value: number };

export type CheckReason = 'task-invalid' | 'response-mismatch';

export interface CheckResult {
  correct: boolean;
  score: number;
  reason?: CheckReason;
}

export function checkTask(task: Task, response: Response): CheckResult {
  if (task.type === 'choice') {
    if (!task.options?.some((option) => option.value === task.answer)) return refused('task-invalid');
    if (response.kind !== 'option') return refused('response-mismatch');
    return verdict(response.value === task.answer);
  }
  const expected = Number(task.answer);
  if (task.answer.trim() === '' || !Number.isFinite(expected)) return refused('task-invalid');
  if (response.kind !== 'number' || !Number.isFinite(response.value)) return refused('response-mismatch');
  return verdict(response.value === expected);
}

function verdict(correct: boolean): CheckResult {
  return { correct, score: correct ? 1 : 0 };
}

function refused(reason: CheckReason): CheckResult {
  return { correct: false, score: 0, reason };
}
