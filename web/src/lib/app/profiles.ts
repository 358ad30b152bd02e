import { isAgeGroup, type AgeGroup } from '../engine/ageGroups';
import { cleanNickname, NICK_ADJECTIVES, NICK_ANIMALS, type Nickname } from './nicknames';
import { containsProfanity } from './profanity';
import { cleanSettingsMap, type SettingsMap } from './records';
import { isUlid, ulid } from './ulid';

/** One child. */
export interface Profile {
  id: string;
  name: string;
  color: string;
  ageGroup: AgeGroup;
  nickname: Nickname;
  settings: SettingsMap;
  /** ISO time. */
  createdAt: string;
}

export const PLACEHOLDER_NAME = 'Dieťa';
export const NAME_MAX = 20;
const PROFILE_COLORS = ['#e2a86b', '#6bb5e2', '#8fd18b', '#e28bb7', '#b59be8', '#f0c94a'];
const COLOR_FORM = /^#[0-9a-f]{6}$/i;
const DEFAULT_AGE_GROUP: AgeGroup = 'cyklus1';

export function isPlaceholderName(name: string): boolean {
  const trimmed = name.trim();
  return trimmed === '' || trimmed === PLACEHOLDER_NAME || /^Profil \d+$/.test(trimmed);
}

/** Control characters and runs of white space become one space; cut to the field's length. */
function cleanName(text: string): string {
  return text
    .normalize('NFC')
    .replace(/[\p{Cc}\s]+/gu, ' ')
    .trim()
    .slice(0, NAME_MAX)
    .trimEnd();
}

export type NameCheck = { name: string } | { error: string };

export function checkChildName(typed: string): NameCheck {
  const name = cleanName(typed);
  if (isPlaceholderName(name)) return { error: 'Napíš svoje meno alebo prezývku, napríklad Miško.' };
  if (containsProfanity(name)) return { error: 'Skús iné meno.' };
  return { name };
}

function randomIndex(length: number): number {
  return crypto.getRandomValues(new Uint32Array(1))[0] % length;
}

/** The profile a first start makes, so a child can play before an adult sets anything up. */
export function placeholderProfile(now: Date = new Date()): Profile {
  return {
    id: ulid(now.getTime()),
    name: PLACEHOLDER_NAME,
    color: PROFILE_COLORS[randomIndex(PROFILE_COLORS.length)],
    ageGroup: DEFAULT_AGE_GROUP,
    nickname: { adjective: randomIndex(NICK_ADJECTIVES.length), animal: randomIndex(NICK_ANIMALS.length) },
    settings: {},
    createdAt: now.toISOString(),
  };
}

/** A clean copy of a stored or restored profile, or null when it cannot be one. */
export function cleanProfile(value: unknown): Profile | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const raw = value as Record<string, unknown>;
  if (!isUlid(raw.id) || typeof raw.name !== 'string') return null;
  const nickname = cleanNickname(raw.nickname);
  if (!nickname) return null;
  const createdAt = typeof raw.createdAt === 'string' && !Number.isNaN(Date.parse(raw.createdAt)) ? raw.createdAt : new Date(0).toISOString();
  return {
    id: raw.id,
    name: cleanName(raw.name) || PLACEHOLDER_NAME,
    color: typeof raw.color === 'string' && COLOR_FORM.test(raw.color) ? raw.color : PROFILE_COLORS[0],
    ageGroup: isAgeGroup(raw.ageGroup) ? raw.ageGroup : DEFAULT_AGE_GROUP,
    nickname,
    settings: cleanSettingsMap(raw.settings) ?? {},
    createdAt,
  };
}
