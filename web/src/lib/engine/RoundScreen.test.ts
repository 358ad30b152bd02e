import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isUlid } from '../app/ulid';
import { findExercise } from './catalogue';
import { generateTasks } from './generateTasks';
import RoundScreen from './RoundScreen.svelte';

const adding = findExercise('scitanie-do-20')!;
const comparing = findExercise('kde-je-viac')!;

function setup(props: Record<string, unknown> = {}) {
  const callbacks = { onexit: vi.fn(), onprogress: vi.fn(), onfinish: vi.fn() };
  const view = render(RoundScreen, { exercise: adding, count: 3, seed: 42, ...callbacks, ...props });
  return { ...callbacks, ...view };
}

async function type(answer: number | string): Promise<void> {
  await fireEvent.input(screen.getByLabelText('Odpoveď'), { target: { value: String(answer) } });
  await fireEvent.click(screen.getByRole('button', { name: 'Skontrolovať' }));
}

const next = () => fireEvent.click(screen.getByRole('button', { name: 'Ďalej' }));

afterEach(() => vi.useRealTimers());

describe('RoundScreen', () => {
  it('shows the same tasks for the same seed', async () => {
    const tasks = generateTasks(adding, 3, 42, 'core');
    const first = setup();
    expect(screen.getByRole('heading', { name: tasks[0].prompt })).toBeTruthy();
    first.unmount();
    setup();
    expect(screen.getByRole('heading', { name: tasks[0].prompt })).toBeTruthy();
  });

  it('counts first tries, retries and misses, reports every answer and finishes once', async () => {
    const tasks = generateTasks(adding, 3, 42, 'core');
    const right = tasks.map((t) => Number(t.answer));
    const { onprogress, onfinish } = setup();

    await type(right[0]);
    expect(screen.getByText('Správne!')).toBeTruthy();
    await next();
    await type(right[1] + 1);
    expect(screen.getByText('Skús ešte raz.')).toBeTruthy();
    await type(right[1]);
    await next();
    await type(right[2] + 1);
    await type(right[2] + 2);

    expect(onprogress.mock.calls.map(([p]) => p)).toEqual([
      { done: 1, total: 3, first: 1 },
      { done: 1, total: 3, first: 1 },
      { done: 2, total: 3, first: 1 },
      { done: 2, total: 3, first: 1 },
      { done: 3, total: 3, first: 1 },
    ]);
    expect(onfinish).toHaveBeenCalledOnce();
    const result = onfinish.mock.calls[0][0];
    expect(result).toMatchObject({ tasks: 3, first: 1, retry: 1, wrong: 1, percent: 50, grade: 3, tier: 'core' });
    expect(isUlid(result.roundId)).toBe(true);
    expect(result.durationMs).toBeGreaterThanOrEqual(0);
    expect(result.items.map((i: Record<string, unknown>) => [i.taskId, i.firstTry, i.solved, i.attempts, i.answerText])).toEqual([
      [tasks[0].id, true, true, 1, undefined],
      [tasks[1].id, false, true, 2, String(right[1] + 1)],
      [tasks[2].id, false, false, 2, String(right[2] + 1)],
    ]);
    expect(screen.getByText(`Správne je: ${right[2]}`)).toBeTruthy();
    expect(screen.getByText('Na prvý pokus správne: 1 z 3')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'Späť na cvičenia' }));
    expect(onfinish).toHaveBeenCalledOnce();
  });

  it('shows how far the child is beside the task number', async () => {
    const tasks = generateTasks(adding, 3, 42, 'core');
    setup();
    const bar = () => screen.getByRole('progressbar', { name: 'Hotové úlohy' }) as HTMLProgressElement;
    expect(bar().parentElement).toBe(screen.getByText('Úloha 1 z 3').parentElement);
    expect([bar().max, bar().value]).toEqual([3, 0]);
    await type(tasks[0].answer);
    expect(bar().value).toBe(1);
    await next();
    expect(screen.getByText('Úloha 2 z 3')).toBeTruthy();
    expect(bar().value).toBe(1);
  });

  it.each([
    ['at home', false, ['Späť na cvičenia']],
    ['in a lesson', true, ['Koniec']],
  ])('offers one way on from a finished round %s', async (_, classroom, buttons) => {
    const [task] = generateTasks(adding, 1, 42, 'core');
    const { onexit } = setup({ count: 1, classroom });
    await type(task.answer);
    expect(screen.getByText('Hotovo!')).toBeTruthy();
    expect(screen.getAllByRole('button').map((button) => button.textContent?.trim())).toEqual(buttons);
    await fireEvent.click(screen.getByRole('button', { name: buttons[0] }));
    expect(onexit).toHaveBeenCalledOnce();
  });

  it('takes no answers while paused and goes on when the pause ends', async () => {
    const tasks = generateTasks(adding, 3, 42, 'core');
    const { onprogress, rerender } = setup({ paused: true });
    expect(screen.getByRole('status').textContent).toContain('Pozastavené');
    expect((screen.getByLabelText('Odpoveď') as HTMLInputElement).disabled).toBe(true);
    await fireEvent.submit(screen.getByLabelText('Odpoveď').closest('form')!);
    expect(onprogress).not.toHaveBeenCalled();

    await rerender({ paused: false });
    await type(tasks[0].answer);
    expect(onprogress).toHaveBeenCalledExactlyOnceWith({ done: 1, total: 3, first: 1 });
  });

  it('plays the assigned tier when the exercise has it, else the core', async () => {
    const { onfinish } = setup({ count: 1, assignedTier: 'challenge' });
    const [task] = generateTasks(adding, 1, 42, 'challenge');
    expect(task.prompt).toContain('?');
    await type(task.answer);
    expect(onfinish.mock.calls[0][0].tier).toBe('challenge');

    const other = render(RoundScreen, { exercise: comparing, count: 1, seed: 1, assignedTier: 'extended', onexit: vi.fn(), onfinish: vi.fn() });
    const [choice] = generateTasks(comparing, 1, 1, 'core');
    expect(other.getAllByRole('button').map((b) => b.textContent)).toEqual(expect.arrayContaining(choice.options!.map((o) => o.label)));
  });

  it('reports the first wrong option of a choice task', async () => {
    const [task] = generateTasks(comparing, 1, 5, 'core');
    const wrong = task.options!.find((o) => o.value !== task.answer)!;
    const { onfinish } = setup({ exercise: comparing, count: 1, seed: 5 });
    await fireEvent.click(screen.getByRole('button', { name: wrong.label }));
    await fireEvent.click(screen.getByRole('button', { name: wrong.label }));
    expect(onfinish.mock.calls[0][0].items[0]).toMatchObject({ wrongOption: wrong.value, solved: false, attempts: 2 });
  });

  it('counts a task whose time ran out as missed, and stops the clock while paused', async () => {
    vi.useFakeTimers();
    const { onprogress, rerender } = setup({ count: 2, timeLimit: 2, paused: true });
    await vi.advanceTimersByTimeAsync(5000);
    expect(onprogress).not.toHaveBeenCalled();
    await rerender({ paused: false });
    await vi.advanceTimersByTimeAsync(1500);
    expect(screen.getByText('⏱ 1 s')).toBeTruthy();
    await vi.advanceTimersByTimeAsync(1000);
    expect(onprogress).toHaveBeenCalledExactlyOnceWith({ done: 1, total: 2, first: 0 });
    expect(screen.getByText(/^Čas vypršal/)).toBeTruthy();
  });

  it('times each task from when it is shown, leaving out pauses and the time spent on feedback', async () => {
    vi.useFakeTimers();
    const tasks = generateTasks(adding, 2, 42, 'core');
    const { onfinish, rerender } = setup({ count: 2 });
    await vi.advanceTimersByTimeAsync(3000);
    await type(tasks[0].answer);
    await vi.advanceTimersByTimeAsync(10_000);
    await next();
    await vi.advanceTimersByTimeAsync(1000);
    await rerender({ paused: true });
    await vi.advanceTimersByTimeAsync(60_000);
    await rerender({ paused: false });
    await vi.advanceTimersByTimeAsync(1000);
    await type(tasks[1].answer);
    const result = onfinish.mock.calls[0][0];
    expect(result.items.map((i: { durationMs: number }) => i.durationMs)).toEqual([3000, 2000]);
    expect(result.durationMs).toBe(15_000);
  });

  it('leaves through onexit', async () => {
    const { onexit, onfinish } = setup();
    await fireEvent.click(screen.getByRole('button', { name: 'Koniec' }));
    expect(onexit).toHaveBeenCalledOnce();
    expect(onfinish).not.toHaveBeenCalled();
  });
});
