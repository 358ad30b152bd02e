import { afterEach, describe, expect, it, vi } from 'vitest';
import { placeholderProfile } from '../app/profiles';
import { Repository } from '../app/repository';
import { memoryBackend } from '../app/storage';
import { apiClient, apiOrigin } from './apiClient';
import { ClassClient, classErrorText } from './classClient';
import { homeworkSource } from './homework';
import { ServerApi } from './serverApi';

const TOKEN_A = 'token-aaaaaaaaaaaaaaaa';
const TOKEN_B = 'token-bbbbbbbbbbbbbbbb';

interface Call {
  url: string;
  method: string;
  body: unknown;
  auth: string | null;
}

/** A web service answering by path; an answer of null means the network is down. */
function service(answers: Record<string, { status?: number; body: unknown } | null>) {
  const calls: Call[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit) => {
    const path = url.replace('https://api.lumor.example/api/v1', '');
    const headers = init.headers as Record<string, string>;
    calls.push({ url: path, method: init.method!, body: init.body ? JSON.parse(init.body as string) : undefined, auth: headers.Authorization ?? null });
    const answer = answers[path];
    if (answer === null || answer === undefined) throw new TypeError('Failed to fetch');
    return new Response(JSON.stringify(answer.body), { status: answer.status ?? 200 });
  });
  return { calls, fetch: fetch as unknown as typeof globalThis.fetch };
}

function joinAnswer(code: string, className: string, token: string) {
  return { body: { membership: { code, className, nickname: { adjective: 1, animal: 2 } }, token } };
}

function setup(answers: Parameters<typeof service>[0]) {
  const api = service(answers);
  const repo = new Repository(memoryBackend());
  const client = new ClassClient(new ServerApi({ fetch: api.fetch }), () => repo.rawStore);
  return { ...api, client, profile: { ...placeholderProfile(), name: 'Anna' } };
}

afterEach(() => vi.useRealTimers());

describe('ClassClient', () => {
  it('describes the class a code leads to, or says why it cannot', async () => {
    const cases: [Parameters<typeof service>[0]['/classes/check'], unknown][] = [
      [{ body: { className: '2.A', school: 'ZŠ Lipová' } }, { ok: true, target: 'triedy 2.A, ZŠ Lipová' }],
      [{ body: { className: '2.A', teacher: 'p. Nová' } }, { ok: true, target: 'triedy 2.A, p. Nová' }],
      [{ body: { className: '2.A' } }, { ok: true, target: 'triedy 2.A' }],
      [{ status: 404, body: { error: 'not-found' } }, { ok: false, error: classErrorText('not-found') }],
      [null, { ok: false, error: classErrorText('offline') }],
      // an error code that happens to name a built-in property is still an unknown code
      [{ status: 400, body: { error: 'constructor' } }, { ok: false, error: classErrorText('failed') }],
    ];
    for (const [answer, expected] of cases) {
      const { client } = setup({ '/classes/check': answer });
      expect(await client.check('ABCDEF-12')).toEqual(expected);
    }
  });

  it('stores a joined class with its nickname, and says so when this device cannot keep it', async () => {
    const { client, calls, profile } = setup({ '/classes/join': joinAnswer('ABCDEF', '2.A', TOKEN_A) });
    expect(await client.join('ABCDEF', profile)).toBeNull();
    expect(calls[0].body).toMatchObject({ code: 'ABCDEF', name: 'Anna', profileId: profile.id });
    expect(await client.membership(profile.id)).toEqual({ code: 'ABCDEF', className: '2.A', nickname: { adjective: 1, animal: 2 } });

    const { fetch } = service({ '/classes/join': joinAnswer('ABCDEF', '2.A', TOKEN_A) });
    const withoutStorage = new ClassClient(new ServerApi({ fetch }), () => undefined);
    expect(await withoutStorage.join('ABCDEF', profile)).toBe('Triedu sa nepodarilo uložiť v tomto zariadení. Skús to znova.');
  });

  it('leaves the previous class after a switch and forgets it on leave', async () => {
    let next = joinAnswer('ABCDEF', '2.A', TOKEN_A);
    const calls: Call[] = [];
    const repo = new Repository(memoryBackend());
    const fetch = (async (url: string, init: RequestInit) => {
      const path = url.replace(/^.*\/api\/v1/, '');
      calls.push({ url: path, method: init.method!, body: undefined, auth: (init.headers as Record<string, string>).Authorization ?? null });
      return new Response(JSON.stringify(path === '/classes/join' ? next.body : {}), { status: 200 });
    }) as unknown as typeof globalThis.fetch;
    const client = new ClassClient(new ServerApi({ fetch }), () => repo.rawStore);
    const profile = { ...placeholderProfile(), name: 'Anna' };

    await client.join('ABCDEF', profile);
    next = joinAnswer('GHJKMN', '3.B', TOKEN_B);
    await client.join('GHJKMN', profile, 'ms-ticket');
    expect(calls.map((c) => `${c.url} ${c.auth ?? ''}`.trim())).toEqual([
      '/classes/join',
      '/classes/join',
      `/membership/leave Bearer ${TOKEN_A}`,
    ]);
    expect((await client.membership(profile.id))?.className).toBe('3.B');

    await client.leave(profile.id);
    expect(calls.at(-1)?.auth).toBe(`Bearer ${TOKEN_B}`);
    expect(await client.membership(profile.id)).toBeNull();
  });

  it('keeps the current class when a join fails or its answer holds no membership', async () => {
    const { client, profile } = setup({ '/classes/join': joinAnswer('ABCDEF', '2.A', TOKEN_A) });
    await client.join('ABCDEF', profile);
    const failing = setup({ '/classes/join': { status: 409, body: { error: 'class-full' } } });
    expect(await failing.client.join('GHJKMN', profile)).toBe(classErrorText('class-full'));
    const empty = setup({ '/classes/join': { body: { token: TOKEN_B } } });
    expect(await empty.client.join('GHJKMN', profile)).toBe(classErrorText('failed'));
    expect(await empty.client.membership(profile.id)).toBeNull();
    expect((await client.membership(profile.id))?.className).toBe('2.A');
  });
});

describe('open homework', () => {
  it('lists the undone homework of the class and names its source', async () => {
    const { client, profile } = setup({
      '/classes/join': joinAnswer('ABCDEF', '2.A', TOKEN_A),
      '/membership/homework': {
        body: {
          homework: [
            { id: 'h1', title: 'Sčítanie', teacher: 'p. Nová', done: false },
            { id: 'h2', title: 'Písmená', teacher: 'p. Nová', done: true },
            { id: '', title: 'bez id' },
            { id: 'h3', title: 'Delenie', teacher: 'p. Malý' },
          ],
        },
      },
    });
    expect(await client.openHomework(profile.id)).toEqual([]);
    await client.join('ABCDEF', profile);
    const open = await client.openHomework(profile.id);
    expect(open.map((item) => item.id)).toEqual(['h1', 'h3']);
    expect(homeworkSource(open)).toBe('zo školy');
    expect(homeworkSource(open.slice(0, 1))).toBe('od p. Nová');
    expect(homeworkSource([])).toBe('zo školy');
  });
});

describe('apiClient', () => {
  it('takes only an https origin from the build, else the default', () => {
    expect(apiOrigin('https://api.skola.example/')).toBe('https://api.skola.example');
    for (const bad of [undefined, '', 'http://api.skola.example', 'https://a.example/path', 'javascript:x']) {
      expect(apiOrigin(bad)).toBe('https://api.lumor.example');
    }
  });

  it('answers a service that does not reply in time with timeout', async () => {
    vi.useFakeTimers();
    const fetch = ((_url: string, init: RequestInit) =>
      new Promise((_resolve, reject) => init.signal!.addEventListener('abort', () => reject(new Error('aborted'))))) as unknown as typeof globalThis.fetch;
    const call = apiClient({ fetch, timeoutMs: 1000 });
    const answer = call('GET', '/x');
    vi.advanceTimersByTime(1000);
    expect(await answer).toEqual({ ok: false, error: 'timeout', status: 0 });
  });

  it('reports a service error by its code, and a malformed code as failed or server', async () => {
    const answer = (status: number, body: unknown) =>
      apiClient({ fetch: (async () => new Response(JSON.stringify(body), { status })) as unknown as typeof globalThis.fetch })('POST', '/x', {});
    expect(await answer(400, { error: 'bad-code' })).toEqual({ ok: false, error: 'bad-code', status: 400 });
    expect(await answer(400, { error: 'Bad Code!' })).toEqual({ ok: false, error: 'failed', status: 400 });
    expect(await answer(503, {})).toEqual({ ok: false, error: 'server', status: 503 });
    expect(await answer(200, { a: 1 })).toEqual({ ok: true, data: { a: 1 } });
  });
});
