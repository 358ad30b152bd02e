// The screens of the shell and their hash slugs. Screens other than the home are separate
// chunks; a screen becomes reachable by adding its loader to LAZY_SCREENS.

import type { Component } from 'svelte';

export type ScreenName = 'home' | 'parent' | 'teacher';

export const SCREEN_SLUGS: Record<ScreenName, string> = {
  home: '',
  parent: 'rodic',
  teacher: 'ucebna',
};

const ADULT_SCREENS: ReadonlySet<ScreenName> = new Set(['parent', 'teacher']);

export function isAdultScreen(name: ScreenName): boolean {
  return ADULT_SCREENS.has(name);
}

interface LazyScreenProps {
  parent: { onclose: () => void };
  teacher: { onclose: () => void };
  /** The pupil's class screen, shown by the main view while `inClass` is set. */
  class: { onexit: () => void };
}

export type LazyScreenName = keyof LazyScreenProps;

type LazyScreens = { [K in LazyScreenName]?: () => Promise<{ default: Component<LazyScreenProps[K]> }> };

export const LAZY_SCREENS: LazyScreens = {
  parent: () => import('./ParentPanel.svelte'),
  teacher: () => import('../classroom/ClassTeacher.svelte'),
  class: () => import('../classroom/ClassStudent.svelte'),
};

export function hasScreen(name: LazyScreenName): boolean {
  return LAZY_SCREENS[name] !== undefined;
}

/** The screen a slug opens; an unknown slug, or one whose screen is not built in, opens the home. */
export function screenForSlug(slug: string): ScreenName {
  const name = (Object.keys(SCREEN_SLUGS) as ScreenName[]).find((n) => SCREEN_SLUGS[n] === slug);
  if (!name || name === 'home') return 'home';
  return hasScreen(name) ? name : 'home';
}
