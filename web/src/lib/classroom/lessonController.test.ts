import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryBackend } from '../app/storage';
import { appState } from '../app/store.svelte';
import { installDesktopHost, removeHosts, type FakeDesktopHost } from '../platform/fakeHosts';
import { emptyLesson } from './lesson';
import { LessonController, NOT_LAN } from './lessonController.svelte';
import { finished, hello } from './lessonFixtures';
import { LAST_LESSON_KEY } from './savedLesson';

const HOUR = 3_600_000;
const REPLACE_QUESTION = /Karty aj CSV potom budú obsahovať len novú úlohu\./;

let host: FakeDesktopHost;
let startAnswer: () => unknown;
let controllers: LessonController[];

beforeEach(async () => {
  startAnswer = () => ({ ip: '192.168.1.20', port: 47801 });
  controllers = [];
  await appState.init({ backend: memoryBackend(), notice: null });
  vi.stubGlobal('confirm', vi.fn(() => true));
});

afterEach(() => {
  for (const controller of controllers) controller.close();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  removeHosts();
});

function desktop(): void {
  host = installDesktopHost((cmd) => {
    if (cmd === 'classroom_start') return startAnswer();
    if (cmd === 'file_save_binary') return true;
    return 1;
  });
}

async function opened(): Promise<LessonController> {
  const controller = new LessonController();
  controllers.push(controller);
  await controller.open();
  return controller;
}

const sent = (t: string) =>
  host.calls
    .filter(({ cmd }) => cmd === 'classroom_send')
    .map(({ args }) => ({ to: (args as { to: string | null }).to, ...JSON.parse((args as { data: string }).data) }))
    .filter((message) => message.t === t);

const meta = () => appState.repo!.rawStore;

describe('LessonController room start', () => {
  it('without a private address says so and keeps the idle check running', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    startAnswer = () => ({ ip: null, port: 47801 });
    desktop();
    const controller = await opened();
    expect(controller.error).toBe(NOT_LAN);
    expect(controller.code).toBe('');
    const before = controller.now;
    vi.advanceTimersByTime(5000);
    expect(controller.now).toBe(before + 5000);
  });

  it('after a failed start, a reopened screen greets every newcomer once', async () => {
    startAnswer = () => {
      throw new Error('Všetky porty učebne sú obsadené');
    };
    desktop();
    const failed = await opened();
    expect(failed.error).toBe('Všetky porty učebne sú obsadené');
    failed.close();

    startAnswer = () => ({ ip: '192.168.1.20', port: 47801 });
    const controller = await opened();
    controller.toggleFocus();
    host.emit('classroom', hello('s1', 'Anna'));
    await vi.waitFor(() => expect(sent('focus').filter(({ to }) => to === 's1')).toHaveLength(1));
    expect(sent('welcome')).toHaveLength(1);
  });
});

describe('LessonController saving', () => {
  const saved = (ago: number) => ({
    savedAt: Date.now() - ago,
    cls: { ...emptyLesson(), students: [] as never[], assignment: { t: 'assign' as const, exerciseKey: 'scitanie-do-20', count: 10, seed: 7, minutes: null } },
    className: '3.B',
  });

  it.each([
    ['a running room', () => desktop()],
    ['a plain browser', () => {}],
    ['a room that fails to start', () => ((startAnswer = () => { throw new Error('nie'); }), desktop())],
  ])('opening with %s leaves the saved lesson and its time as they were', async (_case, setUp) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const record = saved(3 * HOUR);
    await meta().put('meta', LAST_LESSON_KEY, record);
    setUp();
    const controller = await opened();
    expect(controller.restoredAt).toBe(record.savedAt);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await meta().get('meta', LAST_LESSON_KEY)).toEqual(record);
  });

  it('a lesson saved long ago is not restored, however often the screen opens', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    await meta().put('meta', LAST_LESSON_KEY, saved(3 * HOUR));
    desktop();
    for (let hour = 0; hour < 3; hour++) {
      const controller = await opened();
      await vi.advanceTimersByTimeAsync(2000);
      controller.close();
      vi.setSystemTime(Date.now() + HOUR);
    }
    expect((await opened()).restoredAt).toBeNull();
  });

  it('saves a second after a change while the room runs', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    desktop();
    const controller = await opened();
    host.emit('classroom', hello('s1', 'Anna'));
    controller.className = '2.A';
    await vi.advanceTimersByTimeAsync(900);
    expect(await meta().get('meta', LAST_LESSON_KEY)).toBeUndefined();
    await vi.advanceTimersByTimeAsync(200);
    expect(await meta().get('meta', LAST_LESSON_KEY)).toMatchObject({ className: '2.A', cls: { students: [{ name: 'Anna' }] } });
  });
});

describe('LessonController assignments', () => {
  async function lessonWithResult(): Promise<LessonController> {
    desktop();
    const controller = await opened();
    host.emit('classroom', hello('s1', 'Anna'));
    controller.exerciseKey = 'scitanie-do-20';
    controller.assign();
    host.emit('classroom', finished('s1', { seed: controller.lesson.assignment!.seed }));
    return controller;
  }

  it('asks before a new assignment replaces results not yet exported; cancelling sends nothing', async () => {
    const controller = await lessonWithResult();
    vi.mocked(confirm).mockReturnValueOnce(false);
    controller.assign();
    expect(confirm).toHaveBeenCalledWith(expect.stringMatching(REPLACE_QUESTION));
    expect(controller.lesson.students[0].result).not.toBeNull();

    controller.assign();
    await vi.waitFor(() => expect(sent('assign')).toHaveLength(2));
    expect(controller.lesson.students[0].result).toBeNull();
  });

  it('assigns without asking once the results are exported, and with nothing to lose', async () => {
    const controller = await lessonWithResult();
    await controller.exportResults();
    controller.assign();
    controller.assign();
    await vi.waitFor(() => expect(sent('assign')).toHaveLength(3));
    expect(confirm).not.toHaveBeenCalled();
  });

  it('after the end shows no time limit, and a new assignment goes on', async () => {
    const controller = await lessonWithResult();
    expect(controller.left).toBe(15);
    controller.endLesson();
    await vi.waitFor(() => expect(sent('end')).toHaveLength(1));
    expect(controller.ended).toBe(true);
    expect(controller.left).toBeNull();

    controller.assign();
    expect(controller.ended).toBe(false);
    expect(controller.left).toBe(15);
  });
});
