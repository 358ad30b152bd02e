// What a code typed into the pupil's join field leads to.

import { codeKind } from '../classroom/roomCode';

export type JoinCodeKind = 'homework' | 'pupil' | 'lan';

export function joinCodeKind(typed: string): JoinCodeKind | null {
  const kind = codeKind(typed);
  return kind === 'class' ? 'homework' : kind;
}

function classPart(code: string): string {
  return code.toUpperCase().replace(/[\s-]/g, '').slice(0, 6);
}

/** A pupil code starts with its class code, so the first six characters name the class. */
export function isOtherClass(membership: { code: string } | null, typed: string): boolean {
  return membership !== null && classPart(typed) !== classPart(membership.code);
}
