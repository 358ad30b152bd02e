// The web service's endpoints that the pupil's class screen needs, each answered as an ApiResult.

import { cleanNickname, type Nickname } from '../app/nicknames';
import { apiClient, type ApiCall, type ApiClientOptions, type ApiResult } from './apiClient';

export interface PupilIdentity {
  profileId: string;
  name: string;
  nickname: Nickname;
  ageGroup: string;
}

export interface JoinRequest extends PupilIdentity {
  code: string;
  ticket?: string;
}

export interface MicrosoftJoinRequest extends PupilIdentity {
  ticket: string;
  classId: string;
}

/** A class of the web service that a school account belongs to or may join. */
export interface SchoolClass {
  id: string;
  name: string;
  nickname?: Nickname;
}

export interface MicrosoftClasses {
  memberships: SchoolClass[];
  classes: SchoolClass[];
}

const CLASS_LIST_MAX = 50;
const CLASS_ID = /^[A-Za-z0-9_-]{1,40}$/;
const CLASS_NAME_MAX = 40;

function readSchoolClasses(value: unknown): SchoolClass[] {
  if (!Array.isArray(value)) return [];
  const classes: SchoolClass[] = [];
  for (const entry of value.slice(0, CLASS_LIST_MAX)) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { id, name, nickname } = entry as Record<string, unknown>;
    if (typeof id !== 'string' || !CLASS_ID.test(id) || typeof name !== 'string' || !name.trim()) continue;
    const schoolClass: SchoolClass = { id, name: name.trim().slice(0, CLASS_NAME_MAX) };
    const clean = cleanNickname(nickname);
    if (clean) schoolClass.nickname = clean;
    classes.push(schoolClass);
  }
  return classes;
}

export function readMicrosoftClasses(data: unknown): MicrosoftClasses {
  const raw = typeof data === 'object' && data !== null ? (data as Record<string, unknown>) : {};
  return { memberships: readSchoolClasses(raw.memberships), classes: readSchoolClasses(raw.classes) };
}

export class ServerApi {
  private readonly call: ApiCall;

  constructor(options: ApiClientOptions = {}) {
    this.call = apiClient(options);
  }

  /** What class a code leads to, before the child joins it. */
  classCheck(code: string): Promise<ApiResult<unknown>> {
    return this.call('POST', '/classes/check', { code });
  }

  classJoin(request: JoinRequest): Promise<ApiResult<unknown>> {
    return this.call('POST', '/classes/join', request);
  }

  classJoinMicrosoft(request: MicrosoftJoinRequest): Promise<ApiResult<unknown>> {
    return this.call('POST', '/classes/join-microsoft', request);
  }

  classLinkMicrosoft(token: string, ticket: string): Promise<ApiResult<unknown>> {
    return this.call('POST', '/membership/link-microsoft', { ticket }, token);
  }

  classLeave(token: string): Promise<ApiResult<unknown>> {
    return this.call('POST', '/membership/leave', {}, token);
  }

  homework(token: string): Promise<ApiResult<unknown>> {
    return this.call('GET', '/membership/homework', undefined, token);
  }

  /** The classes a school account belongs to, and those it may join. */
  async microsoftClasses(ticket: string): Promise<ApiResult<MicrosoftClasses>> {
    const result = await this.call('POST', '/microsoft/classes', { ticket });
    return result.ok ? { ok: true, data: readMicrosoftClasses(result.data) } : result;
  }
}
