import { describe, expect, it } from 'vitest';
import { memoryBackend } from '../app/storage';
import { appState } from '../app/store.svelte';
import { cleanTeacherClass, TEACHER_CLASS_META_KEY } from './teacherClass';

describe('cleanTeacherClass', () => {
  it.each([
    [{ id: 'c1', name: ' 3.B ', settings: { timer: 30 } }, { id: 'c1', name: '3.B', settings: { timer: 30 } }],
    [{ id: 'c1', name: '3.B' }, { id: 'c1', name: '3.B', settings: {} }],
    [{ id: 'c 1', name: '3.B', settings: {} }, null],
    [{ id: 'c1', name: '  ', settings: {} }, null],
    [{ id: 'c1', name: '3.B', settings: { 'bad key': 1 } }, null],
    [null, null],
  ])('%j → %j', (value, clean) => {
    expect(cleanTeacherClass(value)).toEqual(clean);
  });
});

describe('AppState.selectedTeacherClass', () => {
  it('reads the selection stored on this device, or null', async () => {
    await appState.init({ backend: memoryBackend(), notice: null });
    await expect(appState.selectedTeacherClass()).resolves.toBeNull();
    await appState.repo!.rawStore.put('meta', TEACHER_CLASS_META_KEY, { id: 'c1', name: '3.B', settings: {} });
    await expect(appState.selectedTeacherClass()).resolves.toEqual({ id: 'c1', name: '3.B', settings: {} });
  });
});
