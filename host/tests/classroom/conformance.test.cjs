// The room against an independent WebSocket client (npm's ws) and hand-made frames on raw sockets.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const net = require('node:net');
const readline = require('node:readline');
const WebSocket = require('ws');

const WAIT_MS = 5000;
const LIMIT = 16384;

class Probe {
  constructor(path) {
    this.child = spawn(path, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.events = [];
    this.answers = [];
    this.answerWaiters = [];
    this.eventWaiters = [];
    readline.createInterface({ input: this.child.stdout }).on('line', (text) => {
      const line = JSON.parse(text);
      if (line.event === 'classroom') {
        this.events.push(line.payload);
        this.eventWaiters = this.eventWaiters.filter((waiter) => !waiter());
      } else if (this.answerWaiters.length) {
        this.answerWaiters.shift()(line);
      } else {
        this.answers.push(line);
      }
    });
  }
  ask(command) {
    this.child.stdin.write(JSON.stringify(command) + '\n');
    return new Promise((resolve) => {
      if (this.answers.length) resolve(this.answers.shift());
      else this.answerWaiters.push(resolve);
    });
  }
  // Resolves with the first event at or after index `from` that satisfies `match`.
  event(match, from = 0) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no such event: ' + match)), WAIT_MS);
      const check = () => {
        const found = this.events.slice(from).find(match);
        if (found) {
          clearTimeout(timer);
          resolve(found);
        }
        return Boolean(found);
      };
      if (!check()) this.eventWaiters.push(check);
    });
  }
  eventsOf(id) {
    return this.events.filter((event) => event.id === id);
  }
  async close() {
    this.child.stdin.end();
    await new Promise((resolve) => this.child.on('exit', resolve));
  }
}

let probe;
let port;

before(async () => {
  probe = new Probe(process.env.LUMOR_ROOM_PROBE);
  const answer = await probe.ask({ cmd: 'start' });
  assert.ok(answer.start, JSON.stringify(answer));
  port = answer.start.port;
});
after(() => probe.close());

const settle = (ms = 200) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens a ws pupil and learns its id from the next "join".
async function pupil(path = '/', options = {}) {
  const from = probe.events.length;
  const ws = new WebSocket(`ws://127.0.0.1:${port}${path}`, options);
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  const joined = await probe.event((event) => event.kind === 'join', from);
  return { ws, id: joined.id };
}

function closed(ws) {
  return new Promise((resolve) => ws.once('close', (code) => resolve(code)));
}

function frame(opcode, payload, { fin = true, mask = true } = {}) {
  const body = Buffer.from(payload);
  const length = body.length;
  const header = [(fin ? 0x80 : 0) | opcode];
  const maskBit = mask ? 0x80 : 0;
  if (length < 126) header.push(maskBit | length);
  else if (length < 65536) header.push(maskBit | 126, length >> 8, length & 0xff);
  else throw new Error('frame too long for this helper');
  if (!mask) return Buffer.concat([Buffer.from(header), body]);
  const key = crypto.randomBytes(4);
  const masked = Buffer.from(body.map((byte, i) => byte ^ key[i % 4]));
  return Buffer.concat([Buffer.from(header), key, masked]);
}

// A raw socket; `received` collects every byte, `ended` resolves when the host closes it.
function rawSocket() {
  const socket = net.connect(port, '127.0.0.1');
  socket.received = Buffer.alloc(0);
  socket.on('data', (chunk) => (socket.received = Buffer.concat([socket.received, chunk])));
  socket.ended = new Promise((resolve) => socket.on('close', resolve));
  socket.on('error', () => {});
  return socket;
}

function upgradeRequest(extra = '') {
  const key = crypto.randomBytes(16).toString('base64');
  return `GET /raw HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
    `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n${extra}\r\n`;
}

// A raw socket past the opening handshake, with the id it got.
async function rawPupil(extraHeaders = '') {
  const from = probe.events.length;
  const socket = rawSocket();
  await new Promise((resolve) => socket.once('connect', resolve));
  socket.write(upgradeRequest(extraHeaders));
  const joined = await probe.event((event) => event.kind === 'join', from);
  socket.id = joined.id;
  return socket;
}

// Waits for the id's "leave" and checks that exactly `messages` messages came before it.
async function expectLeave(id, messages = 0) {
  await probe.event((event) => event.kind === 'leave' && event.id === id);
  assert.deepEqual(probe.eventsOf(id).map((event) => event.kind), ['join', ...Array(messages).fill('message'), 'leave']);
}

test('any path, any Origin and long headers are accepted; no subprotocol or compression is chosen', async () => {
  const { ws, id } = await pupil('/wherever/you/like?x=1', {
    origin: 'http://elsewhere.example',
    headers: { Cookie: 'c='.padEnd(3000, 'x') },
  });
  assert.equal(ws.protocol, '');
  assert.equal(ws.extensions, '');
  ws.close();
  await probe.event((event) => event.kind === 'leave' && event.id === id);

  const raw = await rawPupil('Sec-WebSocket-Protocol: lesson\r\nSec-WebSocket-Extensions: permessage-deflate\r\n');
  await settle(50);
  const head = raw.received.toString('latin1').split('\r\n\r\n')[0].toLowerCase();
  assert.match(head, /^http\/1\.1 101/);
  assert.doesNotMatch(head, /sec-websocket-protocol|sec-websocket-extensions/);
  raw.destroy();
  await probe.event((event) => event.kind === 'leave' && event.id === raw.id);
});

test('a plain HTTP request, headers over the limit and a close during the handshake leave no trace', async () => {
  const before = probe.events.length;
  const plain = rawSocket();
  plain.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
  await plain.ended;
  assert.match(plain.received.toString('latin1'), /^HTTP\/1\.1 400 /);

  const long = rawSocket();
  long.write(upgradeRequest(`Cookie: ${'c'.repeat(9000)}\r\n`));
  await long.ended;
  assert.match(long.received.toString('latin1'), /^HTTP\/1\.1 431 /);

  const halfway = rawSocket();
  halfway.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgr');
  halfway.end();
  await halfway.ended;
  await settle();
  assert.equal(probe.events.length, before);

  const { ws } = await pupil();
  assert.deepEqual(await probe.ask({ cmd: 'send', data: 'count' }), { sent: 1 });
  ws.close();
  await closed(ws);
});

test('16384 bytes arrive as one message; 16385 end the connection in one frame or in fragments', async () => {
  const { ws, id } = await pupil();
  const exact = 'é'.repeat(LIMIT / 2);
  ws.send(exact);
  ws.send('');
  await probe.event((event) => event.kind === 'message' && event.id === id && event.data === '');
  assert.deepEqual(probe.eventsOf(id).slice(1).map((event) => event.data), [exact, '']);
  ws.send('x'.repeat(LIMIT + 1));
  assert.equal(await closed(ws), 1009);
  await expectLeave(id, 2);

  const pieces = await rawPupil();
  pieces.write(frame(0x1, 'Hel', { fin: false }));
  pieces.write(frame(0x0, 'lo'));
  await probe.event((event) => event.id === pieces.id && event.data === 'Hello');
  pieces.write(frame(0x1, 'a'.repeat(8192), { fin: false }));
  pieces.write(frame(0x0, 'b'.repeat(8193)));
  await pieces.ended;
  await expectLeave(pieces.id, 1);
});

test('binary, ping and pong yield no event and a ping gets its pong', async () => {
  const { ws, id } = await pupil();
  const pong = new Promise((resolve) => ws.once('pong', resolve));
  ws.send(Buffer.from([0, 1, 2, 255]), { binary: true });
  ws.pong('unasked');
  ws.ping('are you there');
  assert.equal((await pong).toString(), 'are you there');
  ws.send('marker');
  await probe.event((event) => event.id === id && event.data === 'marker');
  assert.deepEqual(probe.eventsOf(id), [{ kind: 'join', id }, { kind: 'message', id, data: 'marker' }]);
  ws.close();
  await closed(ws);
});

test('quotation marks, backslashes, line breaks and non-ASCII come back unchanged', async () => {
  const { ws, id } = await pupil();
  const texts = ['{"type":"hello","name":"Ďuri \\"Ž\\""}', 'back\\slash', 'two\nlines\r\n', 'Ľadový ďateľ 🦊 ∑'];
  for (const text of texts) ws.send(text);
  await probe.event((event) => event.id === id && event.data === texts.at(-1));
  assert.deepEqual(probe.eventsOf(id).slice(1).map((event) => event.data), texts);
  ws.close();
  await closed(ws);
});

test('invalid UTF-8 and an unmasked frame end the connection', async () => {
  for (const bad of [frame(0x1, Buffer.from([0x41, 0xc3, 0x28])), frame(0x1, 'hi', { mask: false })]) {
    const socket = await rawPupil();
    socket.write(bad);
    await socket.ended;
    await expectLeave(socket.id);
  }
});

test('stop delivers what was queued, then a close frame without status, then "leave"', async () => {
  const first = await pupil();
  const second = await pupil();
  const received = [[], []];
  first.ws.on('message', (data) => received[0].push(data.toString()));
  second.ws.on('message', (data) => received[1].push(data.toString()));
  const codes = Promise.all([closed(first.ws), closed(second.ws)]);
  assert.deepEqual(await probe.ask({ cmd: 'send', data: 'q1' }), { sent: 2 });
  assert.deepEqual(await probe.ask({ cmd: 'send', to: second.id, data: 'q2' }), { sent: 1 });
  assert.deepEqual(await probe.ask({ cmd: 'stop' }), { stop: null });
  assert.deepEqual(await codes, [1005, 1005]);
  assert.deepEqual(received, [['q1'], ['q1', 'q2']]);
  await probe.event((event) => event.kind === 'leave' && event.id === first.id);
  await probe.event((event) => event.kind === 'leave' && event.id === second.id);
  assert.deepEqual(await probe.ask({ cmd: 'send', data: 'late' }), { sent: 0 });
});
