import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ClassCodeChip from './ClassCodeChip.svelte';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function clipboard(writeText: (text: string) => Promise<void>) {
  const fake = { writeText: vi.fn(writeText) };
  vi.stubGlobal('navigator', { ...navigator, clipboard: fake });
  return fake;
}

describe('ClassCodeChip', () => {
  it('copies the code without spaces in capitals and says so for 2 s', async () => {
    vi.useFakeTimers();
    const fake = clipboard(async () => {});
    render(ClassCodeChip, { code: 'r2m0 -22g0' });
    await fireEvent.click(screen.getByRole('button', { name: 'Kopírovať kód triedy' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.writeText).toHaveBeenCalledWith('R2M0-22G0');
    expect(screen.getByRole('status').textContent).toBe('Skopírované');
    await vi.advanceTimersByTimeAsync(2000);
    expect(screen.getByRole('status').textContent).toBe('');
  });

  it('selects the code and asks for Ctrl+C for 6 s when the clipboard refuses', async () => {
    vi.useFakeTimers();
    clipboard(async () => {
      throw new Error('denied');
    });
    render(ClassCodeChip, { code: 'R2M0-22G0' });
    await fireEvent.click(screen.getByRole('button', { name: 'Kopírovať kód triedy' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByRole('status').textContent).toBe('Kód je označený – skopírujte ho (Ctrl+C)');
    expect(window.getSelection()?.toString()).toBe('R2M0-22G0');
    await vi.advanceTimersByTimeAsync(5999);
    expect(screen.getByRole('status').textContent).not.toBe('');
    await vi.advanceTimersByTimeAsync(1);
    expect(screen.getByRole('status').textContent).toBe('');
  });

  it('shows no copy button when copying is off', () => {
    render(ClassCodeChip, { code: 'R2M0-22G0', copy: false, size: 'sm' });
    expect(screen.getByText('R2M0-22G0')).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });
});
