// The stores of the `lumor` database behind one small interface, backed by IndexedDB or, when
// that is blocked or missing, by memory for this session only.

import { openDB, type IDBPDatabase } from 'idb';

export const DB_NAME = 'lumor';
export const DB_VERSION = 2;

/** Each store with its key path; null for the out-of-line keys of "meta". */
export const STORE_KEYS = {
  profiles: 'id',
  events: 'id',
  rounds: 'id',
  records: 'key',
  meta: null,
  outbox: 'id',
  missions: 'id',
} as const satisfies Record<string, string | null>;

export type StoreName = keyof typeof STORE_KEYS;
export const STORE_NAMES = Object.keys(STORE_KEYS) as StoreName[];

export type StoreKey = string;
export type StoreEntry = [key: StoreKey, value: unknown];

export interface StorageBackend {
  readonly persistent: boolean;
  get(store: StoreName, key: StoreKey): Promise<unknown>;
  entries(store: StoreName): Promise<StoreEntry[]>;
  /** Writes a value; `key` only for "meta". */
  put(store: StoreName, value: unknown, key?: StoreKey): Promise<void>;
  /** Like put, but rejects when the key is taken. */
  add(store: StoreName, value: unknown, key?: StoreKey): Promise<void>;
  delete(store: StoreName, key: StoreKey): Promise<void>;
  /** Empties the given stores and fills them with the given entries, all or nothing. */
  replace(contents: Partial<Record<StoreName, StoreEntry[]>>): Promise<void>;
}

export const MEMORY_NOTICE =
  'Lumor tu nemôže ukladať údaje natrvalo, a tak sa pokrok po zatvorení stratí. Zálohu si uložíte v časti Pre rodičov.';

// An open that never answers must not keep the app from starting.
const OPEN_TIMEOUT_MS = 5000;

export interface OpenedStorage {
  backend: StorageBackend;
  /** The notice to show when the data lives only in memory. */
  notice: string | null;
}

export async function openStorage(timeoutMs = OPEN_TIMEOUT_MS): Promise<OpenedStorage> {
  try {
    const db = await openLumorDb(timeoutMs);
    return { backend: idbBackend(db), notice: null };
  } catch {
    return { backend: memoryBackend(), notice: MEMORY_NOTICE };
  }
}

function openLumorDb(timeoutMs: number): Promise<IDBPDatabase> {
  if (typeof indexedDB === 'undefined' || !indexedDB) return Promise.reject(new Error('IndexedDB is missing'));
  return new Promise((resolve, reject) => {
    let settled = false;
    const give = (error: Error): void => {
      if (settled) return;
      settled = true;
      reject(error);
    };
    const timer = setTimeout(() => give(new Error('IndexedDB open timed out')), timeoutMs);
    openDB(DB_NAME, DB_VERSION, {
      upgrade(db) {
        for (const name of STORE_NAMES) {
          if (db.objectStoreNames.contains(name)) continue;
          const keyPath = STORE_KEYS[name];
          db.createObjectStore(name, keyPath ? { keyPath } : undefined);
        }
      },
      blocked: () => give(new Error('IndexedDB upgrade is blocked')),
    }).then(
      (db) => {
        clearTimeout(timer);
        // Opened after we gave up on it: the memory store is in use, so let the other tab have it.
        if (settled) db.close();
        else {
          settled = true;
          resolve(db);
        }
      },
      (error: unknown) => {
        clearTimeout(timer);
        give(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

function keyOf(store: StoreName, value: unknown, key?: StoreKey): StoreKey {
  const keyPath = STORE_KEYS[store];
  if (keyPath === null) {
    if (key === undefined) throw new Error(`store ${store} needs a key`);
    return key;
  }
  const inline = (value as Record<string, unknown> | null)?.[keyPath];
  if (typeof inline !== 'string') throw new Error(`record of ${store} has no ${keyPath}`);
  return inline;
}

function idbBackend(db: IDBPDatabase): StorageBackend {
  const outOfLine = (store: StoreName, key?: StoreKey) => (STORE_KEYS[store] === null ? key : undefined);
  return {
    persistent: true,
    get: (store, key) => db.get(store, key),
    async entries(store) {
      const tx = db.transaction(store);
      const [keys, values] = await Promise.all([tx.store.getAllKeys(), tx.store.getAll()]);
      return keys.map((key, i) => [String(key), values[i]] as StoreEntry);
    },
    async put(store, value, key) {
      await db.put(store, value, outOfLine(store, key));
    },
    async add(store, value, key) {
      await db.add(store, value, outOfLine(store, key));
    },
    delete: (store, key) => db.delete(store, key),
    async replace(contents) {
      const names = Object.keys(contents) as StoreName[];
      if (names.length === 0) return;
      const tx = db.transaction(names, 'readwrite');
      const writes: Promise<unknown>[] = [];
      for (const name of names) {
        const store = tx.objectStore(name);
        writes.push(store.clear());
        for (const [key, value] of contents[name] ?? []) writes.push(store.put(value, outOfLine(name, key)));
      }
      // One transaction: a failed write aborts it and nothing is changed.
      await Promise.all([...writes, tx.done]);
    },
  };
}

export function memoryBackend(): StorageBackend {
  const stores = new Map<StoreName, Map<StoreKey, unknown>>(STORE_NAMES.map((name) => [name, new Map()]));
  const storeOf = (name: StoreName): Map<StoreKey, unknown> => stores.get(name)!;
  return {
    persistent: false,
    get: async (store, key) => structuredClone(storeOf(store).get(key)),
    entries: async (store) => [...storeOf(store)].map(([key, value]) => [key, structuredClone(value)] as StoreEntry),
    async put(store, value, key) {
      storeOf(store).set(keyOf(store, value, key), structuredClone(value));
    },
    async add(store, value, key) {
      const id = keyOf(store, value, key);
      if (storeOf(store).has(id)) throw new DOMException(`key ${id} exists in ${store}`, 'ConstraintError');
      storeOf(store).set(id, structuredClone(value));
    },
    async delete(store, key) {
      storeOf(store).delete(key);
    },
    async replace(contents) {
      // Build every new store first, so that a bad entry leaves the old data in place.
      const next = new Map<StoreName, Map<StoreKey, unknown>>();
      for (const name of Object.keys(contents) as StoreName[]) {
        next.set(name, new Map((contents[name] ?? []).map(([key, value]) => [keyOf(name, value, key), structuredClone(value)])));
      }
      for (const [name, store] of next) stores.set(name, store);
    },
  };
}
