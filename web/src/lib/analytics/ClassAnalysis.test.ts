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
});
