// The entry imports this module before any other, so that the database opens while the rest of
// the app is evaluated and mounted: the first screen waits for storage before anything else.
import { openStorage } from './storage';

export const storageOpening = openStorage();
