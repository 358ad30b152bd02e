// The pupil's connection to the teacher's room. It stays open for the whole lesson: a drop is
// followed by a reopen with growing waits, and what could not be sent waits in a queue.

import { parseTeacherMessage, type PupilMessage, type TeacherMessage } from './lessonMessages';
import { helloMessage, type HelloFields } from './pupilMessages';

export type ConnectionState = 'connecting' | 'reconnecting' | 'connected' | 'closed';

/** The part of a WebSocket the client uses, so tests can hand in their own. */
export interface SocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(text: string): void;
  close(): void;
}

export interface ClassroomSocketOptions {
  url: string;
  hello: HelloFields;
  onState: (state: ConnectionState) => void;
  onMessage: (message: TeacherMessage) => void;
  socketFactory?: (url: string) => SocketLike;
  pingMs?: number;
}

const DEFAULT_PING_MS = 30_000;
const OPEN = 1;

/** Wait before reopen number `retry` (1, 2, …): 1 s, 2 s, 4 s, 8 s, then 10 s. */
export function reconnectDelay(retry: number): number {
  return Math.min(10_000, 500 * 2 ** Math.min(retry, 5));
}

function browserSocket(url: string): SocketLike {
  return new WebSocket(url) as unknown as SocketLike;
}

export class ClassroomSocket {
  private socket: SocketLike | null = null;
  private closed = false;
  private retry = 0;
  private pingTimer: ReturnType<typeof setInterval> | null = null;
  private reopenTimer: ReturnType<typeof setTimeout> | null = null;
  private queue: string[] = [];
  /** Sent again after every reopen until an assignment with another seed comes. */
  private lastFinished: { text: string; seed: number | undefined } | null = null;
  private readonly makeSocket: (url: string) => SocketLike;
  private readonly pingMs: number;

  constructor(private readonly options: ClassroomSocketOptions) {
    this.makeSocket = options.socketFactory ?? browserSocket;
    this.pingMs = options.pingMs ?? DEFAULT_PING_MS;
    this.open();
  }

  send(message: PupilMessage): void {
    const text = JSON.stringify(message);
    if (message.t === 'finished') this.lastFinished = { text, seed: message.seed };
    if (this.socket?.readyState === OPEN) this.socket.send(text);
    else if (message.t !== 'ping') this.queue.push(text);
  }

  close(): void {
    this.closed = true;
    this.stopPing();
    if (this.reopenTimer !== null) clearTimeout(this.reopenTimer);
    this.reopenTimer = null;
    const socket = this.socket;
    this.socket = null;
    if (socket) {
      detach(socket);
      socket.close();
    }
    this.options.onState('closed');
  }

  private open(): void {
    this.reopenTimer = null;
    if (this.closed) return;
    this.options.onState(this.retry === 0 ? 'connecting' : 'reconnecting');
    let socket: SocketLike;
    try {
      socket = this.makeSocket(this.options.url);
    } catch {
      // A refused URL (for example a blocked address) is retried like a failed connection.
      this.scheduleReopen();
      return;
    }
    this.socket = socket;
    socket.onopen = () => this.opened(socket);
    socket.onmessage = (event) => this.received(event.data);
    socket.onclose = () => this.dropped(socket);
    socket.onerror = () => socket.close();
  }

  private opened(socket: SocketLike): void {
    this.retry = 0;
    socket.send(JSON.stringify(helloMessage(this.options.hello)));
    const queued = this.queue;
    this.queue = [];
    for (const text of queued) socket.send(text);
    const repeat = this.lastFinished?.text;
    if (repeat !== undefined && !queued.includes(repeat)) socket.send(repeat);
    this.options.onState('connected');
    this.stopPing();
    this.pingTimer = setInterval(() => this.send({ t: 'ping' }), this.pingMs);
  }

  private received(data: unknown): void {
    if (typeof data !== 'string') return;
    const message = parseTeacherMessage(data);
    if (!message) return;
    if (message.t === 'assign' && this.lastFinished && this.lastFinished.seed !== message.seed) {
      this.lastFinished = null;
    }
    if (message.t === 'end') this.close();
    this.options.onMessage(message);
  }

  private dropped(socket: SocketLike): void {
    if (socket !== this.socket) return;
    this.socket = null;
    this.stopPing();
    if (this.closed) return;
    this.scheduleReopen();
  }

  private scheduleReopen(): void {
    this.retry += 1;
    this.options.onState('reconnecting');
    this.reopenTimer = setTimeout(() => this.open(), reconnectDelay(this.retry));
  }

  private stopPing(): void {
    if (this.pingTimer !== null) clearInterval(this.pingTimer);
    this.pingTimer = null;
  }
}

function detach(socket: SocketLike): void {
  socket.onopen = null;
  socket.onmessage = null;
  socket.onclose = null;
  socket.onerror = null;
}
