import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import Diploma from './Diploma.svelte';

function open(className: string, tasks = 12, contest = '') {
  const onclose = vi.fn();
  render(Diploma, { className, tasks, contest, onclose });
  return onclose;
}

describe('Diploma', () => {
  it('names the class, the solved tasks and the contest, and lets the name be edited up to 20 characters', async () => {
    const onclose = open('2.A', 12, 'Sčítanie do 20');
    expect(screen.getByText('pre triedu 2.A')).toBeTruthy();
    expect(screen.getByText('za 12 úloh vyriešených spoločne')).toBeTruthy();
    expect(screen.getByText('v súťaži Sčítanie do 20')).toBeTruthy();
    const field = screen.getByLabelText('Trieda') as HTMLInputElement;
    expect(field.maxLength).toBe(20);
    await fireEvent.input(field, { target: { value: '2.B' } });
    expect(screen.getByText('pre triedu 2.B')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Zavrieť' }));
    expect(onclose).toHaveBeenCalledOnce();
  });

  it('keeps an unsuitable class name off the diploma and off the printer', async () => {
    open('kurva trieda');
    expect(screen.getByRole('alert').textContent).toBe('Názov triedy obsahuje nevhodné slovo.');
    expect(screen.getByText('pre našu triedu')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Vytlačiť' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    [1, 'za 1 úlohu vyriešenú spoločne'],
    [3, 'za 3 úlohy vyriešené spoločne'],
    [0, 'za 0 úloh vyriešených spoločne'],
  ])('counts %i tasks in Slovak', (tasks, text) => {
    open('', tasks);
    expect(screen.getByText(text)).toBeTruthy();
  });
});
