import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import PinGate from './PinGate.svelte';
import { makePinRecord, notePinFailure, notePinSuccess, PIN_META_KEY } from './pin';
import { Repository } from './repository';
import { memoryBackend, type StorageBackend } from './storage';
import { appState } from './store.svelte';

const PIN = '48213';
let backend: StorageBackend;

beforeEach(() => {
  backend = memoryBackend();
  appState.repo = new Repository(backend);
  notePinSuccess();
});

function open() {
  const callbacks = { onpass: vi.fn(), oncancel: vi.fn() };
  render(PinGate, callbacks);
  return callbacks;
}

async function fill(label: string, value: string): Promise<void> {
  await fireEvent.input(await screen.findByLabelText(label), { target: { value } });
}

const submit = () => fireEvent.click(screen.getByRole('button', { name: 'Pokračovať' }));

// Hashing at the real cost takes seconds on a busy machine.
const HASHING = { timeout: 20_000 };

async function setPin(pin: string): Promise<void> {
  const { onpass } = open();
  await fill('Nový PIN', pin);
  await fill('Zopakujte PIN', pin);
  await submit();
  await waitFor(() => expect(onpass).toHaveBeenCalledOnce(), HASHING);
}

// The gate checks against whatever cost the record names; these tests are about the gate, not the cost.
async function storeCheapPin(pin: string): Promise<void> {
  await backend.put('meta', await makePinRecord(pin, 1_000), PIN_META_KEY);
}

describe('PinGate', () => {
  it('asks for a new PIN on first use and keeps only a salted hash of it', async () => {
    await setPin(PIN);
    const stored = await backend.entries('meta');
    expect(stored.map(([key]) => key)).toEqual([PIN_META_KEY]);
    const record = stored[0][1] as Record<string, unknown>;
    expect(Object.keys(record).sort()).toEqual(['hash', 'iterations', 'salt']);
    expect(record.iterations).toBeGreaterThanOrEqual(100_000);
    expect(JSON.stringify(stored)).not.toContain(PIN);
  }, 30_000);

  it.each([
    ['too short', '123', '123', 'PIN musí mať 4 až 8 číslic.'],
    ['not digits', 'abcd', 'abcd', 'PIN musí mať 4 až 8 číslic.'],
    ['mistyped', '4821', '4812', 'PIN-y sa nezhodujú. Napíšte ho dvakrát rovnako.'],
  ])('refuses a new PIN that is %s', async (_, pin, repeat, error) => {
    const { onpass } = open();
    await fill('Nový PIN', pin);
    await fill('Zopakujte PIN', repeat);
    await submit();
    expect(screen.getByRole('alert').textContent).toBe(error);
    expect(onpass).not.toHaveBeenCalled();
    expect(await backend.entries('meta')).toEqual([]);
  });

  it('passes with the right PIN and refuses a wrong one', async () => {
    await storeCheapPin(PIN);

    const { onpass } = open();
    await fill('PIN', '99999');
    await submit();
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Nesprávny PIN.'));
    expect(onpass).not.toHaveBeenCalled();
    expect((screen.getByLabelText('PIN') as HTMLInputElement).value).toBe('');

    await fill('PIN', PIN);
    await submit();
    await waitFor(() => expect(onpass).toHaveBeenCalledOnce());
  });

  it('makes the adult wait after five wrong PINs, counts the wait down and then lets them try again', async () => {
    await storeCheapPin(PIN);
    const { onpass } = open();
    const field = () => screen.getByLabelText('PIN') as HTMLInputElement;
    const button = () => screen.getByRole('button', { name: 'Pokračovať' }) as HTMLButtonElement;
    for (let i = 0; i < 4; i++) {
      await fill('PIN', '0000');
      await submit();
      await waitFor(() => expect(field().disabled).toBe(false));
    }
    expect(screen.getByRole('alert').textContent).toBe('Nesprávny PIN.');

    // Only the clock of the countdown is faked; hashing and waitFor keep real time.
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    try {
      await fill('PIN', '0000');
      await submit();
      await vi.waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Priveľa nesprávnych pokusov. Skúste znova o 30 s.'));
      expect(field().disabled && button().disabled).toBe(true);

      await vi.advanceTimersByTimeAsync(1000);
      expect(screen.getByRole('alert').textContent).toBe('Priveľa nesprávnych pokusov. Skúste znova o 29 s.');
      await vi.advanceTimersByTimeAsync(28_000);
      expect(screen.getByRole('alert').textContent).toBe('Priveľa nesprávnych pokusov. Skúste znova o 1 s.');
      expect(button().disabled).toBe(true);
      await vi.advanceTimersByTimeAsync(1000);
      expect(screen.getByRole('alert').textContent).toBe('');
      expect(field().disabled || button().disabled).toBe(false);
      expect(onpass).not.toHaveBeenCalled();
      await fill('PIN', PIN);
      await submit();
      await vi.waitFor(() => expect(onpass).toHaveBeenCalledOnce());
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps counting a running wait when the gate is opened again', async () => {
    await storeCheapPin(PIN);
    for (let i = 0; i < 5; i++) notePinFailure();
    open();
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Priveľa nesprávnych pokusov. Skúste znova o 30 s.'));
    expect((screen.getByRole('button', { name: 'Pokračovať' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('gives up with Zrušiť or Escape', async () => {
    const { oncancel, onpass } = open();
    await fireEvent.click(await screen.findByRole('button', { name: 'Zrušiť' }));
    await fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(oncancel).toHaveBeenCalledTimes(2);
    expect(onpass).not.toHaveBeenCalled();
  });
});
