import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ClassroomSocket, reconnectDelay, type ConnectionState } from './ClassroomSocket';
import type { PupilMessage, TeacherMessage } from './lessonMessages';
import { fakeSocketFactory } from './socketFixtures';

const HELLO = { name: 'Anna', nickname: { adjective: 3, animal: 4 }, ageGroup: 'cyklus1', profileId: '01J0000000000000000000PRF1' };
const FINISHED: PupilMessage = {
  t: 'finished',
  exerciseKey: 'mat:scitanie',
  tasks: 5,
  first: 4,
  retry: 1,
  wrong: 0,
  percent: 90,
  grade: 1,
  durationMs: 6000,
  seed: 77,
};
const ASSIGN = { t: 'assign', exerciseKey: 'mat:scitanie', count: 5, seed: 77, minutes: null };

function start() {
  const fake = fakeSocketFactory();
  const states: ConnectionState[] = [];
  const messages: TeacherMessage[] = [];
  const client = new ClassroomSocket({
    url: 'ws://192.168.1.10:47800',
    hello: HELLO,
    onState: (state) => states.push(state),
    onMessage: (message) => messages.push(message),
    socketFactory: fake.factory,
  });
  return { client, states, messages, ...fake };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('ClassroomSocket', () => {
  it('opens at once and introduces the child before anything queued', () => {
    const { client, last, states } = start();
    expect(last().url).toBe('ws://192.168.1.10:47800');
    expect(states).toEqual(['connecting']);
    client.send({ t: 'help', on: true });
    client.send({ t: 'ping' });
    last().open();
    expect(last().sent.map((text) => JSON.parse(text))).toEqual([
      { t: 'hello', v: 1, ...HELLO },
      { t: 'help', on: true },
    ]);
    expect(Object.keys(JSON.parse(last().sent[0]))).toEqual(['t', 'v', 'name', 'nickname', 'ageGroup', 'profileId']);
    expect(states).toEqual(['connecting', 'connected']);
  });

  it('reopens after 1, 2, 4, 8 and then 10 s, and after a success starts again at 1 s', () => {
    expect([1, 2, 3, 4, 5, 6, 20].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 10000, 10000, 10000]);
    const { sockets, last, states } = start();
    for (const wait of [1000, 2000, 4000, 8000, 10000, 10000]) {
      const count = sockets.length;
      last().drop();
      vi.advanceTimersByTime(wait - 1);
      expect(sockets).toHaveLength(count);
      vi.advanceTimersByTime(1);
      expect(sockets).toHaveLength(count + 1);
    }
    expect(states.slice(1, 4)).toEqual(['reconnecting', 'reconnecting', 'reconnecting']);
    last().open();
    last().drop();
    vi.advanceTimersByTime(1000);
    expect(sockets).toHaveLength(8);
  });

  it('treats an error like a drop and a refused URL like a failed attempt', () => {
    const { sockets, last } = start();
    last().fail();
    expect(last().closeCalls).toBe(1);
    vi.advanceTimersByTime(1000);
    expect(sockets).toHaveLength(2);

    const states: ConnectionState[] = [];
    let attempts = 0;
    new ClassroomSocket({
      url: 'ws://10.0.0.1:47800',
      hello: HELLO,
      onState: (state) => states.push(state),
      onMessage: () => {},
      socketFactory: () => {
        attempts += 1;
        throw new Error('blocked');
      },
    });
    vi.advanceTimersByTime(3000);
    expect(attempts).toBe(3);
    expect(states[0]).toBe('connecting');
    expect(new Set(states.slice(1))).toEqual(new Set(['reconnecting']));
  });

  it('delivers a result sent offline once, repeats it after every later reopen, and stops on a new seed', () => {
    const { client, last } = start();
    client.send(FINISHED);
    last().open();
    expect(last().types).toEqual(['hello', 'finished']);

    last().drop();
    vi.advanceTimersByTime(1000);
    client.send({ t: 'progress', exerciseKey: 'mat:scitanie', done: 1, total: 5, first: 1 });
    last().open();
    expect(last().types).toEqual(['hello', 'progress', 'finished']);

    last().receive({ ...ASSIGN, seed: 77 });
    last().drop();
    vi.advanceTimersByTime(1000);
    last().open();
    expect(last().types).toEqual(['hello', 'finished']);

    last().receive({ ...ASSIGN, seed: 78 });
    last().drop();
    vi.advanceTimersByTime(1000);
    last().open();
    expect(last().types).toEqual(['hello']);
  });

  it('pings every period while open and never queues a ping', () => {
    const { client, last } = start();
    last().open();
    vi.advanceTimersByTime(90_000);
    expect(last().types).toEqual(['hello', 'ping', 'ping', 'ping']);
    last().drop();
    vi.advanceTimersByTime(600_000);
    client.send({ t: 'ping' });
    last().open();
    expect(last().types).toEqual(['hello']);
    client.send({ t: 'away', ms: 0 });
    expect(last().types).toEqual(['hello', 'away']);
  });

  it('passes valid teacher messages on and ignores the rest', () => {
    const { last, messages } = start();
    last().open();
    last().receive('not json');
    last().receive({ t: 'pause' });
    last().receive({ t: 'dance', on: true });
    last().receive({ t: 'pause', on: true });
    last().onmessage?.({ data: new ArrayBuffer(4) });
    expect(messages).toEqual([{ t: 'pause', on: true }]);
  });

  it('closes for good on end, before the message is passed on', () => {
    const fake = fakeSocketFactory();
    const states: ConnectionState[] = [];
    const seen: string[] = [];
    new ClassroomSocket({
      url: 'ws://192.168.1.10:47800',
      hello: HELLO,
      onState: (state) => states.push(state),
      onMessage: (message) => seen.push(`${message.t} after ${states.at(-1)}`),
      socketFactory: fake.factory,
    });
    fake.last().open();
    fake.last().receive({ t: 'end' });
    expect(seen).toEqual(['end after closed']);
    vi.advanceTimersByTime(60_000);
    expect(fake.sockets).toHaveLength(1);
    expect(fake.last().types).toEqual(['hello']);
  });

  it('close cancels a pending reopen and stops pinging', () => {
    const { client, last, sockets, states } = start();
    last().drop();
    client.close();
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(1);
    expect(states).toEqual(['connecting', 'reconnecting', 'closed']);
  });
});
