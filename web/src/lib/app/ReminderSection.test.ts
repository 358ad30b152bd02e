import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it } from 'vitest';
import { memoryBackend } from './storage';
import { appState } from './store.svelte';
import ReminderSection from './ReminderSection.svelte';

beforeEach(async () => {
  await appState.init({ backend: memoryBackend(), notice: null });
});

describe('reminder section of the adult panel', () => {
  it('shows the summary and the delivery, and saves a changed day', async () => {
    render(ReminderSection);
    expect(screen.getByText('Pripomienka je vypnutá.')).toBeTruthy();
    expect(screen.getByText('Toto zariadenie alebo prehliadač upozornenia nepodporuje.')).toBeTruthy();
    await appState.setReminder({ ...appState.reminder, enabled: true });
    await waitFor(() => expect(screen.getByText('Pripomienka cez pracovné dni o 17:00, najviac raz za deň.')).toBeTruthy());
    await fireEvent.click(screen.getByLabelText('So'));
    await waitFor(() => expect(appState.reminder.days).toEqual([1, 2, 3, 4, 5, 6]));
    expect(screen.getByText('Pripomienka Po, Ut, St, Št, Pi, So o 17:00, najviac raz za deň.')).toBeTruthy();
    expect(appState.parent.reminder.days).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('without notifications cannot switch the reminder on, but can switch off one that came with a backup', async () => {
    render(ReminderSection);
    const toggle = () => screen.getByLabelText('Pripomenúť cvičenie') as HTMLInputElement;
    expect(toggle().disabled).toBe(true);
    await appState.setReminder({ ...appState.reminder, enabled: true });
    await waitFor(() => expect(toggle().disabled).toBe(false));
    await fireEvent.click(toggle());
    await waitFor(() => expect(appState.reminder.enabled).toBe(false));
    expect(toggle().disabled).toBe(true);
  });
});
