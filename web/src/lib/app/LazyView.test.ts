import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import LazyView from './LazyView.svelte';

// The loaded module's default is a plain text here, drawn as a paragraph.
const view = createRawSnippet((loaded: () => unknown) => ({ render: () => `<p>${String(loaded())}</p>` }));

describe('a screen in a chunk of its own', () => {
  it('waits, with or without saying so, then draws what was loaded', async () => {
    for (const pending of [true, false]) {
      let loaded!: (module: { default: string }) => void;
      const load = () => new Promise<{ default: string }>((resolve) => (loaded = resolve));
      const { unmount } = render(LazyView, { load, view, pending });
      expect(screen.queryByText('Načítavam…') !== null).toBe(pending);
      loaded({ default: 'Obrazovka' });
      expect(await screen.findByText('Obrazovka')).toBeTruthy();
      expect(screen.queryByText('Načítavam…')).toBeNull();
      unmount();
    }
  });

  it('says the screen failed to load and offers the way back', async () => {
    const onback = vi.fn();
    render(LazyView, { load: () => Promise.reject(new Error('offline')), view, onback });
    expect((await screen.findByRole('alert')).textContent).toBe('Obrazovku sa nepodarilo načítať.');
    await fireEvent.click(screen.getByRole('button', { name: 'Späť' }));
    expect(onback).toHaveBeenCalledOnce();
  });
});
