import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installDesktopHost, removeHosts, type FakeDesktopHost } from '../platform/fakeHosts';
import { buildBackup, DAMAGED_BACKUP, NOT_A_BACKUP, otherVersionText, readBackup } from './backup';
import BackupSection from './BackupSection.svelte';
import ParentPanel from './ParentPanel.svelte';
import { PIN_META_KEY } from './pin';
import { memoryBackend, type StorageBackend } from './storage';
import { appState } from './store.svelte';
import { PROFILE, round } from './testFixtures';

// What the desktop host's file commands answer; a thrown error is its rejection.
const answers = { save: vi.fn(), open: vi.fn() };
let host: FakeDesktopHost;
let backend: StorageBackend;

beforeEach(async () => {
  answers.save.mockReset().mockReturnValue(true);
  answers.open.mockReset().mockReturnValue(null);
  host = installDesktopHost((cmd) => (cmd === 'backup_save_file' ? answers.save() : cmd === 'backup_open_file' ? answers.open() : null));
  backend = memoryBackend();
  await appState.init({ backend, notice: null });
  await appState.repo!.appendRound(round('R1', { profileId: appState.profile!.id }));
  await appState.repo!.rawStore.put('meta', PIN_META_KEY, { salt: 'c2FsdA==', hash: 'aGFzaA==', iterations: 600000 });
  await appState.repo!.rawStore.put('meta', 'lvl:scitanie-do-20', 3);
});

afterEach(removeHosts);

// The host rejects with an Error that carries its whole text.
function hostRejects(text: string) {
  return () => {
    throw new Error(text);
  };
}

const validBackup = () =>
  JSON.stringify(buildBackup({ profiles: [PROFILE], rounds: [round('R9')], meta: [['lvl:nasobilka', 2]] }, 'OTHER', new Date('2027-03-01T10:00:00Z')));

describe('saving a backup', () => {
  it('writes a lumor-zaloha version 2 file without the device entries', async () => {
    render(BackupSection);
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Záloha je uložená.'));

    const saves = host.calls.filter((call) => call.cmd === 'backup_save_file');
    expect(saves).toHaveLength(1);
    const { name, contents: text } = saves[0].args as { name: string; contents: string };
    expect(name).toMatch(/^lumor-zaloha-\d{4}-\d{2}-\d{2}\.json$/);
    const file = JSON.parse(text);
    expect(file).toMatchObject({ format: 'lumor-zaloha', version: 2, app: '0.6.1', deviceId: appState.deviceId });
    expect(file.profiles).toEqual([appState.profile]);
    expect(file.rounds.map((r: { id: string }) => r.id)).toEqual(['R1']);
    expect(file.meta).toEqual([['lvl:scitanie-do-20', 3]]);
    expect(readBackup(text)).toEqual({ ok: true, backup: file });
  });

  it('tells when the adult cancelled the dialog, and shows the host refusal as it is', async () => {
    render(BackupSection);
    answers.save.mockReturnValueOnce(false);
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Ukladanie zálohy bolo zrušené.'));
    answers.save.mockImplementationOnce(hostRejects('Zálohu sa nepodarilo uložiť: Permission denied'));
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Zálohu sa nepodarilo uložiť: Permission denied'));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('restoring a backup', () => {
  async function choose(text: string | null): Promise<void> {
    answers.open.mockReturnValueOnce(text);
    await fireEvent.click(screen.getByRole('button', { name: 'Obnoviť zo zálohy…' }));
  }

  it.each(['Toto nie je záloha Lumora.', 'Súbor je priveľký – nie je to záloha Lumora.', 'Súbor sa nepodarilo otvoriť: Permission denied'])(
    'shows the host refusal "%s" as it is',
    async (text) => {
      render(BackupSection);
      answers.open.mockImplementationOnce(hostRejects(text));
      await fireEvent.click(screen.getByRole('button', { name: 'Obnoviť zo zálohy…' }));
      await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(text));
    },
  );

  it.each([
    ['another format', JSON.stringify({ format: 'iny-program', version: 2, profiles: [] }), NOT_A_BACKUP],
    ['another version', JSON.stringify({ format: 'lumor-zaloha', version: 3, profiles: [] }), otherVersionText(3)],
    ['text that is no JSON', 'PK\u0003\u0004…', NOT_A_BACKUP],
    ['a damaged profile', validBackup().replace('"ageGroup":"cyklus1","nickname":{"adjective":2', '"ageGroup":"cyklus1","nickname":{"adjective":99'), DAMAGED_BACKUP],
  ])('refuses %s and changes nothing', async (_, text, error) => {
    const before = await appState.repo!.snapshot();
    render(BackupSection);
    await choose(text);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(error));
    expect(screen.queryByRole('button', { name: 'Obnoviť' })).toBeNull();
    expect(await appState.repo!.snapshot()).toEqual(before);
  });

  it('restores only after the adult confirms', async () => {
    render(BackupSection);
    await choose(validBackup());
    const question = await screen.findByRole('group', { name: 'Potvrdenie obnovenia' });
    expect(question.textContent).toContain('profily: 1, kolá: 1');

    await fireEvent.click(screen.getByRole('button', { name: 'Zrušiť' }));
    expect(appState.profile?.name).toBe('Dieťa');

    await choose(validBackup());
    await fireEvent.click(await screen.findByRole('button', { name: 'Obnoviť' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Záloha je obnovená.'));
    expect(appState.profiles).toEqual([PROFILE]);
    expect(appState.profile).toEqual(PROFILE);
    expect((await appState.repo!.rounds()).map((r) => r.id)).toEqual(['R9']);
    expect(await backend.get('meta', PIN_META_KEY)).toBeTruthy();
    expect(await backend.get('meta', 'lvl:scitanie-do-20')).toBeUndefined();
  });

  it('shows the restored child in the open panel, so that saving it keeps the restored name', async () => {
    render(ParentPanel, { onclose: vi.fn() });
    const nameField = screen.getByLabelText('Meno') as HTMLInputElement;
    await fireEvent.input(nameField, { target: { value: 'Boris' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť' }));
    await waitFor(() => expect(appState.profile?.name).toBe('Boris'));

    // A backup of this very child, made when it was still called Anna and was older.
    const anna = { ...appState.profile!, name: 'Anna', ageGroup: 'cyklus2' as const };
    await choose(JSON.stringify(buildBackup({ profiles: [anna], rounds: [], meta: [] }, 'OTHER', new Date())));
    await fireEvent.click(await screen.findByRole('button', { name: 'Obnoviť' }));
    await screen.findByText('Záloha je obnovená.');
    expect((screen.getByLabelText('Meno') as HTMLInputElement).value).toBe('Anna');
    expect((screen.getByLabelText('Vek') as HTMLSelectElement).value).toBe('cyklus2');

    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť' }));
    await waitFor(() => expect(screen.getByText('Uložené.')).toBeTruthy());
    expect(appState.profile).toMatchObject({ name: 'Anna', ageGroup: 'cyklus2' });
  });

  it('does nothing when no file was chosen', async () => {
    render(BackupSection);
    await choose(null);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('group')).toBeNull();
  });
});
