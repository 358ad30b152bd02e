// This build's identity, as written into backups and compared with the versions on offer.
export const APP_VERSION = '0.6.1';
export const RELEASE_DATE = '2026-11-18';
