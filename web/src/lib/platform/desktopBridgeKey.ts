// Name of the object the desktop host injects on `window`. Kept apart from the bridge's call
// functions so that host detection does not load them.
export const DESKTOP_BRIDGE_KEY = '__LUMOR_HOST__';
