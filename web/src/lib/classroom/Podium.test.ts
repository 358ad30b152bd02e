import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { nicknameText } from '../app/nicknames';
import Podium from './Podium.svelte';

const FOX = { adjective: 0, animal: 1 };
const OWL = { adjective: 2, animal: 3, number: 2 };

describe('Podium', () => {
  it('shows the medal places in the given order, the winner larger and gold, an unknown nickname by a stand-in', () => {
    const onclose = vi.fn();
    render(Podium, {
      places: [
        { place: 2, nickname: OWL },
        { place: 1, nickname: FOX },
        { place: 4, nickname: FOX },
        { place: 3, nickname: { adjective: 99, animal: 1 } },
      ],
      onclose,
    });
    const dialog = screen.getByRole('dialog', { name: 'Víťazi súťaže' });
    const rows = [...dialog.querySelectorAll('.place')].map((row) => row.textContent?.replace(/\s+/g, ' ').trim());
    expect(rows).toEqual([`🥈 🦔 ${nicknameText(OWL)}`, `🥇 🦊 ${nicknameText(FOX)}`, '🥉 🦊 neznáma prezývka']);
    expect(dialog.querySelectorAll('.place.first')).toHaveLength(1);
    expect(dialog.querySelector('.place.first')?.textContent).toContain(nicknameText(FOX));
    expect(screen.queryByText('Zatiaľ nikto nedokončil.')).toBeNull();
    void fireEvent.click(screen.getByRole('button', { name: 'Zavrieť' }));
    expect(onclose).toHaveBeenCalledOnce();
  });

  it('says that nobody finished when no place can be shown', () => {
    render(Podium, { places: [{ place: 0, nickname: FOX }], onclose: () => {} });
    expect(screen.getByText('Zatiaľ nikto nedokončil.')).toBeTruthy();
    expect(screen.getByText('Všetci, čo sa snažili, sú šikovní!')).toBeTruthy();
  });
});
