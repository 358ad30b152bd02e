// Writers of the pupil's side: `t` first, then the keys in the order the teacher's reader lists them.

import type { RoundProgress, RoundResult } from '../engine/round';
import { roundCounts } from '../engine/roundRecord';
import type { FinishedMessage, HelloMessage, ProgressMessage } from './lessonMessages';

export const PROTOCOL_VERSION = 1;

/** The teacher's host ends a connection that sends a longer text. */
export const MAX_PUPIL_TEXT_BYTES = 16_384;

export type HelloFields = Pick<HelloMessage, 'name' | 'nickname' | 'ageGroup' | 'profileId'>;

export function helloMessage({ name, nickname, ageGroup, profileId }: HelloFields): HelloMessage {
  const hello: HelloMessage = {
    t: 'hello',
    v: PROTOCOL_VERSION,
    name,
    nickname: { adjective: nickname.adjective, animal: nickname.animal },
    ageGroup,
  };
  if (profileId !== undefined) hello.profileId = profileId;
  return hello;
}

export function progressMessage(exerciseKey: string, { done, total, first }: RoundProgress): ProgressMessage {
  return { t: 'progress', exerciseKey, done, total, first };
}

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

/**
 * The round's result for the teacher. Per-task items are cut from the end when the whole text
 * would pass the host's size limit, so the counts always arrive.
 */
export function finishedMessage(
  exerciseKey: string,
  result: RoundResult,
  profileId: string,
  seed: number,
): FinishedMessage {
  const finished: FinishedMessage = {
    t: 'finished',
    exerciseKey,
    ...roundCounts(result),
    roundId: result.roundId,
    profileId,
    seed,
  };
  const tier = result.tier === 'core' ? {} : { tier: result.tier };
  let items = result.items;
  while (items.length > 0 && utf8Length(JSON.stringify({ ...finished, items, ...tier })) > MAX_PUPIL_TEXT_BYTES) {
    items = items.slice(0, -1);
  }
  return { ...finished, ...(items.length > 0 ? { items } : {}), ...tier };
}
