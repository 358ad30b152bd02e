// The teacher's side of making a room findable: the description handed to the host's announcer.

import { containsProfanity } from '../app/profanity';
import { NICK_ADJECTIVES, NICK_ANIMALS, cleanNickname, type Nickname } from '../app/nicknames';

export interface TeacherNick {
  adjective: number;
  animal: number;
}

export interface AnnounceInfo {
  name: string;
  teacherNick: TeacherNick | null;
  code: string;
}

const MAX_NAME_LENGTH = 20;

/** Unicode White_Space, as the host trims; String.prototype.trim differs (U+FEFF, U+0085). */
export function trimWhiteSpace(text: string): string {
  return text.replace(/^\p{White_Space}+|\p{White_Space}+$/gu, '');
}

/** The host's own cleaning in the host's order, so a cleaned name reaches receivers unchanged. */
export function cleanRoomName(text: string): string {
  const withoutControls = trimWhiteSpace(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, '');
  return Array.from(withoutControls).slice(0, MAX_NAME_LENGTH).join('');
}

export function makeAnnounceInfo(
  className: string,
  nick: Nickname | null | undefined,
  code: string,
): AnnounceInfo {
  const name = cleanRoomName(className);
  return {
    name: containsProfanity(name) ? '' : name,
    // Only the two words go on the air: a number is never announced.
    teacherNick: nick ? cleanNickname({ adjective: nick.adjective, animal: nick.animal }) : null,
    code,
  };
}

export async function announceRoom(info: AnnounceInfo): Promise<void> {
  const { invoke } = await import('../platform/bridgeApi');
  await invoke('classroom_announce', { info });
}

export function randomTeacherNick(random: () => number = Math.random): TeacherNick {
  // The modulo keeps a random value of exactly 1 inside the lists.
  return {
    adjective: Math.floor(random() * NICK_ADJECTIVES.length) % NICK_ADJECTIVES.length,
    animal: Math.floor(random() * NICK_ANIMALS.length) % NICK_ANIMALS.length,
  };
}
