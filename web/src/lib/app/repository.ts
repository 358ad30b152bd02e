import { cleanRound } from '../engine/roundRecord';
import { cleanParentSettings, PARENT_META_KEY, type ParentSettings } from './parentSettings';
import { cleanProfile, type Profile } from './profiles';
import type { Round } from './records';
import type { StorageBackend, StoreEntry, StoreName } from './storage';

/** The child data a backup carries. */
export interface RepositorySnapshot {
  profiles: Profile[];
  rounds: Round[];
  meta: StoreEntry[];
}

// Meta entries that describe this device rather than the family's data: never exported, and kept
// when a backup is restored. The PIN hash stays too: a short PIN's hash is easily reversed.
const DEVICE_META_PREFIXES = ['device:', 'adult:', 'usage:', 'update:', 'backup:'];

export function isDeviceMetaKey(key: string): boolean {
  return DEVICE_META_PREFIXES.some((prefix) => key.startsWith(prefix));
}

// Stores whose records belong to the data a restore replaces.
const CHILD_DATA_STORES: readonly StoreName[] = ['profiles', 'events', 'rounds', 'records', 'missions', 'outbox'];

export class Repository {
  constructor(readonly backend: StorageBackend) {}

  /** Key-value access to the store "meta". */
  readonly rawStore = {
    get: (store: 'meta', key: string): Promise<unknown> => this.backend.get(store, key),
    put: (store: 'meta', key: string, value: unknown): Promise<void> => this.backend.put(store, value, key),
    delete: (store: 'meta', key: string): Promise<void> => this.backend.delete(store, key),
  };

  /** Valid profiles, oldest first. */
  async profiles(): Promise<Profile[]> {
    const stored = (await this.backend.entries('profiles')).map(([, value]) => cleanProfile(value));
    return stored.filter((p): p is Profile => p !== null).sort((a, b) => a.createdAt.localeCompare(b.createdAt));
  }

  async saveProfile(profile: Profile): Promise<void> {
    const clean = cleanProfile(profile);
    if (!clean) throw new Error('invalid profile');
    await this.backend.put('profiles', clean);
  }

  /** Stores a finished round; rounds are never overwritten, so an existing id rejects. */
  async appendRound(round: Round): Promise<void> {
    const clean = cleanRound(round);
    if (!clean) throw new Error('invalid round');
    await this.backend.add('rounds', clean);
  }

  async rounds(profileId?: string): Promise<Round[]> {
    const all = (await this.backend.entries('rounds')).map(([, value]) => cleanRound(value));
    return all.filter((r): r is Round => r !== null && (profileId === undefined || r.profileId === profileId));
  }

  async parentSettings(): Promise<ParentSettings> {
    return cleanParentSettings(await this.rawStore.get('meta', PARENT_META_KEY));
  }

  async saveParentSettings(settings: ParentSettings): Promise<void> {
    await this.rawStore.put('meta', PARENT_META_KEY, cleanParentSettings(settings));
  }

  async snapshot(): Promise<RepositorySnapshot> {
    const [profiles, rounds, meta] = await Promise.all([this.profiles(), this.rounds(), this.backend.entries('meta')]);
    return { profiles, rounds, meta: meta.filter(([key]) => !isDeviceMetaKey(key)) };
  }

  /** Replaces the family's data with a snapshot in one step; this device's own entries stay. */
  async restore(snapshot: RepositorySnapshot): Promise<void> {
    const deviceMeta = (await this.backend.entries('meta')).filter(([key]) => isDeviceMetaKey(key));
    const contents: Partial<Record<StoreName, StoreEntry[]>> = Object.fromEntries(CHILD_DATA_STORES.map((name) => [name, []]));
    contents.profiles = snapshot.profiles.map((p) => [p.id, p]);
    contents.rounds = snapshot.rounds.map((r) => [r.id, r]);
    contents.meta = [...snapshot.meta.filter(([key]) => !isDeviceMetaKey(key)), ...deviceMeta];
    await this.backend.replace(contents);
  }
}
