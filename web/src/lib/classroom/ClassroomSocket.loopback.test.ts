// @vitest-environment node
// The pupil client against a real WebSocket server on the loopback interface.
import type { AddressInfo } from 'node:net';
import { afterEach, describe, expect, it } from 'vitest';
import { WebSocket, WebSocketServer } from 'ws';
import { ClassroomSocket, type ConnectionState, type SocketLike } from './ClassroomSocket';
import type { TeacherMessage } from './lessonMessages';

const HELLO = { name: 'Anna', nickname: { adjective: 3, animal: 4 }, ageGroup: 'cyklus1' };

let server: WebSocketServer;

afterEach(() => new Promise<void>((resolve) => server.close(() => resolve())));

function startServer(): Promise<number> {
  server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  return new Promise((resolve) => server.on('listening', () => resolve((server.address() as AddressInfo).port)));
}

/** Resolves with each connection and the texts it sends. */
function nextConnection(): Promise<{ peer: WebSocket; texts: string[] }> {
  return new Promise((resolve) =>
    server.once('connection', (peer) => {
      const texts: string[] = [];
      peer.on('message', (data) => texts.push(String(data)));
      resolve({ peer, texts });
    }),
  );
}

async function until(check: () => boolean, ms = 4000): Promise<void> {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

describe('ClassroomSocket over loopback', () => {
  it('introduces itself, takes teacher messages, re-sends after a drop and stops on end', async () => {
    const port = await startServer();
    const states: ConnectionState[] = [];
    const messages: TeacherMessage[] = [];
    const first = nextConnection();
    const client = new ClassroomSocket({
      url: `ws://127.0.0.1:${port}`,
      hello: HELLO,
      onState: (state) => states.push(state),
      onMessage: (message) => messages.push(message),
      socketFactory: (url) => new WebSocket(url) as unknown as SocketLike,
    });

    const one = await first;
    await until(() => one.texts.length === 1);
    expect(JSON.parse(one.texts[0])).toEqual({ t: 'hello', v: 1, ...HELLO });
    one.peer.send(JSON.stringify({ t: 'welcome', v: 1, className: '2.A' }));
    one.peer.send('{broken');
    await until(() => messages.length === 1);
    expect(messages[0]).toMatchObject({ t: 'welcome', className: '2.A' });

    const finished = { t: 'finished', exerciseKey: 'scitanie-do-20', tasks: 3, first: 3, retry: 0, wrong: 0, percent: 100, grade: 1, durationMs: 900, seed: 5 } as const;
    client.send(finished);
    await until(() => one.texts.length === 2);

    const second = nextConnection();
    one.peer.terminate();
    const two = await second;
    await until(() => two.texts.length === 2);
    expect(two.texts.map((text) => JSON.parse(text).t)).toEqual(['hello', 'finished']);
    expect(states).toContain('reconnecting');

    two.peer.send(JSON.stringify({ t: 'end' }));
    await until(() => states.at(-1) === 'closed');
    await new Promise((resolve) => setTimeout(resolve, 1200));
    expect(server.clients.size).toBe(0);
    expect(messages.at(-1)).toEqual({ t: 'end' });
  }, 10_000);
});
