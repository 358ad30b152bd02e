// The podium shows only places it can draw: a medal for 1 to 3 and a nickname from the word lists.

import { isNickname, type Nickname } from '../app/nicknames';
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
    if (isMedalPlace(place) && isNickname(nickname)) shown.push({ place, nickname });
  }
  return shown;
}
