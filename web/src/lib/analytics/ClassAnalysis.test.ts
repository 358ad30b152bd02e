import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import ClassAnalysis from './ClassAnalysis.svelte';

describe('ClassAnalysis', () => {
  it('titles the sheet with the class name, says when there is nothing yet and closes', async () => {
    const onclose = vi.fn();
    render(ClassAnalysis, { className: 'učebňa', lesson: { members: [], obs: [] }, onclose });
    expect(screen.getByRole('dialog', { name: 'Analýza hodiny – učebňa' })).toBeTruthy();
    expect(screen.getByText('Zatiaľ nie sú žiadne odpovede na rozbor.')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Zavrieť' }));
    expect(onclose).toHaveBeenCalledOnce();
  });

  it('heads its counts with the columns of the results table', () => {
    const answer = { at: 1, source: 'classroom' as const, taskVersion: 1, durationMs: 500 };
    const obs = [
      { ...answer, who: 's1', itemKey: 'scitanie-do-20/a', firstTry: true, solved: true, attempts: 1 },
      { ...answer, who: 's1', itemKey: 'scitanie-do-20/b', firstTry: false, solved: true, attempts: 2 },
    ];
    render(ClassAnalysis, { className: '2.A', lesson: { members: [{ id: 's1', name: 'Anna' }], obs }, onclose: vi.fn() });
    const pupils = screen.getByRole('table', { name: 'Žiaci' });
    const cells = (row: Element) => [...row.children].map((cell) => cell.textContent);
    expect(cells(pupils.querySelector('thead tr')!)).toEqual(['Žiak', 'Na prvý pokus', 'Na druhý pokus', 'Nevyšlo']);
    expect(cells(pupils.querySelector('tbody tr')!)).toEqual(['Anna', '1', '1', '0']);
  });
});
