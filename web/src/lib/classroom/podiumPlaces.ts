// The podium shows the places it has a medal for; a winner whose nickname this version cannot
// spell stays on it under a stand-in.

import type { Nickname } from '../app/nicknames';
import type { PodiumPlace } from './lessonMessages';

export interface ShownPodiumPlace {
  place: 1 | 2 | 3;
  nickname: Nickname;
}

function isMedalPlace(place: number): place is 1 | 2 | 3 {
  return place === 1 || place === 2 || place === 3;
}

export function shownPodiumPlaces(places: readonly PodiumPlace[]): ShownPodiumPlace[] {
  const shown: ShownPodiumPlace[] = [];
  for (const { place, nickname } of places) {
    if (isMedalPlace(place)) shown.push({ place, nickname });
  }
  return shown;
}
