import type { Nickname } from '../app/nicknames';

/** The open child's class of the web service, as its client reports it. */
export interface ClassMembership {
  code: string;
  className: string;
  nickname?: Nickname;
  /** Linked to a school account. */
  microsoft?: true;
}
