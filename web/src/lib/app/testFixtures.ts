// Records shared by the storage, store and backup tests.

import type { Profile } from './profiles';
import type { Round } from './records';

export const PROFILE: Profile = {
  id: '01J0000000000000000000PRF1',
  name: 'Miško',
  color: '#6bb5e2',
  ageGroup: 'cyklus1',
  nickname: { adjective: 2, animal: 4 },
  settings: {},
  createdAt: '2027-01-10T08:00:00.000Z',
};

export function round(id: string, change: Partial<Round> = {}): Round {
  return {
    id,
    profileId: PROFILE.id,
    deviceId: '01J000000000000000000DEVC1',
    exerciseKey: 'scitanie-do-20',
    tasks: 10,
    first: 7,
    retry: 2,
    wrong: 1,
    percent: 80,
    grade: 2,
    durationMs: 95_000,
    effort: 15,
    occurredAt: '2027-01-11T09:00:00.000Z',
    ...change,
  };
}
