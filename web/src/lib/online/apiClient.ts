// The one way the app talks to its web service: JSON over HTTPS, answered as a value, never thrown.

// A build for another service sets VITE_LUMOR_API_ORIGIN (the host's policy takes LUMOR_API_ORIGIN).
const DEFAULT_API_ORIGIN = 'https://api.lumor.example';

export function apiOrigin(configured: unknown): string {
  const origin = typeof configured === 'string' ? configured.replace(/\/+$/, '') : '';
  return /^https:\/\/[^/\s]+$/.test(origin) ? origin : DEFAULT_API_ORIGIN;
}

export const API_ORIGIN = apiOrigin(import.meta.env.VITE_LUMOR_API_ORIGIN);
export const API_PATH = '/api/v1';
export const API_TIMEOUT_MS = 30_000;

/** `offline`: no answer from the network; `timeout`: none within the time-out; else the service's code. */
export type ApiResult<T> = { ok: true; data: T } | { ok: false; error: string; status: number };

export interface ApiClientOptions {
  origin?: string;
  fetch?: typeof fetch;
  timeoutMs?: number;
}

export type ApiCall = (method: 'GET' | 'POST', path: string, body?: unknown, token?: string) => Promise<ApiResult<unknown>>;

const ERROR_CODE = /^[a-z][a-z0-9-]{0,39}$/;

function serviceError(body: unknown, status: number): string {
  const code = typeof body === 'object' && body !== null ? (body as { error?: unknown }).error : undefined;
  if (typeof code === 'string' && ERROR_CODE.test(code)) return code;
  return status >= 500 ? 'server' : 'failed';
}

export function apiClient(options: ApiClientOptions = {}): ApiCall {
  const origin = options.origin ?? API_ORIGIN;
  const timeoutMs = options.timeoutMs ?? API_TIMEOUT_MS;
  return async (method, path, body, token) => {
    const doFetch = options.fetch ?? globalThis.fetch;
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    const headers: Record<string, string> = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    try {
      const response = await doFetch(`${origin}${API_PATH}${path}`, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: controller.signal,
        credentials: 'omit',
      });
      let data: unknown = null;
      try {
        data = await response.json();
      } catch {
        if (timedOut) return { ok: false, error: 'timeout', status: 0 };
        if (response.ok) return { ok: false, error: 'bad-response', status: response.status };
      }
      return response.ok ? { ok: true, data } : { ok: false, error: serviceError(data, response.status), status: response.status };
    } catch {
      return { ok: false, error: timedOut ? 'timeout' : 'offline', status: 0 };
    } finally {
      clearTimeout(timer);
    }
  };
}
