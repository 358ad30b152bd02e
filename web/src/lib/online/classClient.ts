// The pupil's side of a server class: checking a code, joining and leaving, the school account
// link, and the open homework. Results are null on success or a Slovak error text.

import { cleanNickname, type Nickname } from '../app/nicknames';
import type { Profile } from '../app/profiles';
import type { ClassMembership } from './classMembership';
import type { ApiResult } from './apiClient';
import { cleanHomework, type HomeworkItem } from './homework';
import type { PupilIdentity, ServerApi } from './serverApi';

export interface MetaStore {
  get(store: 'meta', key: string): Promise<unknown>;
  put(store: 'meta', key: string, value: unknown): Promise<void>;
  delete(store: 'meta', key: string): Promise<void>;
}

export type CodeCheck = { ok: true; target: string } | { ok: false; error: string };

interface StoredMembership {
  membership: ClassMembership;
  token: string;
}

// A device key: the pupil's token is never written into a backup file.
const MEMBERSHIP_KEY_PREFIX = 'device:classMembership:';
const TEXT_MAX = 60;
const TOKEN = /^[A-Za-z0-9._~-]{16,512}$/;

const ERROR_TEXTS: Readonly<Record<string, string>> = {
  offline: 'Nie si pripojený na internet. Skús to znova, keď bude sieť.',
  timeout: 'Server neodpovedá. Skús to o chvíľu znova.',
  'not-found': 'Taký kód nepoznáme. Skontroluj ho alebo sa opýtaj v škole.',
};
const FAILED_TEXT = 'Pripojenie k triede sa nepodarilo. Skús to znova.';
const SAVE_FAILED_TEXT = 'Triedu sa nepodarilo uložiť v tomto zariadení. Skús to znova.';

export function classErrorText(code: string): string {
  return Object.hasOwn(ERROR_TEXTS, code) ? ERROR_TEXTS[code] : FAILED_TEXT;
}

function text(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim().slice(0, TEXT_MAX);
  return trimmed === '' ? null : trimmed;
}

function field(data: unknown, key: string): unknown {
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>)[key] : undefined;
}

export function readMembership(value: unknown): ClassMembership | null {
  const code = text(field(value, 'code'));
  const className = text(field(value, 'className'));
  if (!code || !className) return null;
  const membership: ClassMembership = { code, className };
  const nickname: Nickname | null = cleanNickname(field(value, 'nickname'));
  if (nickname) membership.nickname = nickname;
  if (field(value, 'microsoft') === true) membership.microsoft = true;
  return membership;
}

function readStored(value: unknown): StoredMembership | null {
  const membership = readMembership(field(value, 'membership'));
  const token = field(value, 'token');
  return membership && typeof token === 'string' && TOKEN.test(token) ? { membership, token } : null;
}

/** "triedy 2.A, ZŠ Lipová" from the check's answer, or null when it names no class. */
export function targetText(data: unknown): string | null {
  const className = text(field(data, 'className'));
  if (!className) return null;
  const by = text(field(data, 'school')) ?? text(field(data, 'teacher'));
  return by ? `triedy ${className}, ${by}` : `triedy ${className}`;
}

function identity(profile: Profile): PupilIdentity {
  return { profileId: profile.id, name: profile.name, nickname: profile.nickname, ageGroup: profile.ageGroup };
}

export class ClassClient {
  constructor(
    private readonly api: ServerApi,
    private readonly meta: () => MetaStore | undefined,
  ) {}

  async check(code: string): Promise<CodeCheck> {
    const result = await this.api.classCheck(code);
    if (!result.ok) return { ok: false, error: classErrorText(result.error) };
    const target = targetText(result.data);
    return target ? { ok: true, target } : { ok: false, error: FAILED_TEXT };
  }

  join(code: string, profile: Profile, ticket?: string): Promise<string | null> {
    const request = ticket ? { ...identity(profile), code, ticket } : { ...identity(profile), code };
    return this.joined(profile.id, this.api.classJoin(request));
  }

  joinMicrosoft(ticket: string, classId: string, profile: Profile): Promise<string | null> {
    return this.joined(profile.id, this.api.classJoinMicrosoft({ ...identity(profile), ticket, classId }));
  }

  async linkMicrosoft(profileId: string, ticket: string): Promise<string | null> {
    const stored = await this.stored(profileId);
    if (!stored) return FAILED_TEXT;
    const result = await this.api.classLinkMicrosoft(stored.token, ticket);
    if (!result.ok) return classErrorText(result.error);
    return this.store(profileId, { ...stored, membership: { ...stored.membership, microsoft: true } });
  }

  /** Leaves on the service when it can be reached; this device forgets the class either way. */
  async leave(profileId: string): Promise<void> {
    const stored = await this.stored(profileId);
    if (!stored) return;
    await this.api.classLeave(stored.token);
    await this.meta()
      ?.delete('meta', MEMBERSHIP_KEY_PREFIX + profileId)
      .catch(() => {
        // storage that fails now fails the next read too; the child can leave again then
      });
  }

  async membership(profileId: string): Promise<ClassMembership | null> {
    return (await this.stored(profileId))?.membership ?? null;
  }

  /** The open homework of the child's class; empty without a class or when the service is out of reach. */
  async openHomework(profileId: string): Promise<HomeworkItem[]> {
    const stored = await this.stored(profileId);
    if (!stored) return [];
    const result = await this.api.homework(stored.token);
    return result.ok ? cleanHomework(field(result.data, 'homework')).filter((item) => !item.done) : [];
  }

  // The new class is stored only once the service took the child; the old one is left after that.
  private async joined(profileId: string, request: Promise<ApiResult<unknown>>): Promise<string | null> {
    const result = await request;
    if (!result.ok) return classErrorText(result.error);
    const joined = readStored(result.data);
    if (!joined) return FAILED_TEXT;
    const previous = await this.stored(profileId);
    const error = await this.store(profileId, joined);
    if (!error && previous && previous.token !== joined.token) await this.api.classLeave(previous.token);
    return error;
  }

  private async stored(profileId: string): Promise<StoredMembership | null> {
    const meta = this.meta();
    if (!meta) return null;
    try {
      return readStored(await meta.get('meta', MEMBERSHIP_KEY_PREFIX + profileId));
    } catch {
      return null;
    }
  }

  private async store(profileId: string, value: StoredMembership): Promise<string | null> {
    const meta = this.meta();
    if (!meta) return SAVE_FAILED_TEXT;
    try {
      await meta.put('meta', MEMBERSHIP_KEY_PREFIX + profileId, value);
      return null;
    } catch {
      return SAVE_FAILED_TEXT;
    }
  }
}
