import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { buildBackup, DAMAGED_BACKUP, NOT_A_BACKUP, otherVersionText, readBackup } from './backup';
import BackupSection from './BackupSection.svelte';
import { PIN_META_KEY } from './pin';
import { memoryBackend, type StorageBackend } from './storage';
import { appState } from './store.svelte';
import { PROFILE, round } from './testFixtures';

const files = vi.hoisted(() => ({ saveBackupFile: vi.fn(), openBackupFile: vi.fn() }));
vi.mock('../platform/backupFile', () => files);

let backend: StorageBackend;

beforeEach(async () => {
  files.saveBackupFile.mockReset().mockResolvedValue(true);
  files.openBackupFile.mockReset();
  backend = memoryBackend();
  await appState.init({ backend, notice: null });
  await appState.repo!.appendRound(round('R1', { profileId: appState.profile!.id }));
  await appState.repo!.rawStore.put('meta', PIN_META_KEY, { salt: 'c2FsdA==', hash: 'aGFzaA==', iterations: 600000 });
  await appState.repo!.rawStore.put('meta', 'lvl:scitanie-do-20', 3);
});

const validBackup = () =>
  JSON.stringify(buildBackup({ profiles: [PROFILE], rounds: [round('R9')], meta: [['lvl:nasobilka', 2]] }, 'OTHER', new Date('2027-03-01T10:00:00Z')));

describe('saving a backup', () => {
  it('writes a lumor-zaloha version 2 file without the device entries', async () => {
    render(BackupSection);
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Záloha je uložená.'));

    expect(files.saveBackupFile).toHaveBeenCalledOnce();
    const [name, text] = files.saveBackupFile.mock.calls[0];
    expect(name).toMatch(/^lumor-zaloha-\d{4}-\d{2}-\d{2}\.json$/);
    const file = JSON.parse(text);
    expect(file).toMatchObject({ format: 'lumor-zaloha', version: 2, app: '0.6.1', deviceId: appState.deviceId });
    expect(file.profiles).toEqual([appState.profile]);
    expect(file.rounds.map((r: { id: string }) => r.id)).toEqual(['R1']);
    expect(file.meta).toEqual([['lvl:scitanie-do-20', 3]]);
    expect(readBackup(text)).toEqual({ ok: true, backup: file });
  });

  it('tells when the adult cancelled the dialog, and shows a host error as it is', async () => {
    render(BackupSection);
    files.saveBackupFile.mockResolvedValueOnce(false);
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Ukladanie zálohy bolo zrušené.'));
    files.saveBackupFile.mockRejectedValueOnce('Súbor sa nepodarilo zapísať: disk je plný');
    await fireEvent.click(screen.getByRole('button', { name: 'Uložiť zálohu' }));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe('Zálohu sa nepodarilo uložiť: Súbor sa nepodarilo zapísať: disk je plný'),
    );
  });
});

describe('restoring a backup', () => {
  async function choose(text: string | null): Promise<void> {
    files.openBackupFile.mockResolvedValueOnce(text);
    await fireEvent.click(screen.getByRole('button', { name: 'Obnoviť zo zálohy…' }));
  }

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

  it('does nothing when no file was chosen', async () => {
    render(BackupSection);
    await choose(null);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('group')).toBeNull();
  });
});
