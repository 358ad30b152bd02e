// Every backup and exported document leaves (and every backup comes back) through here, by the
// way the host offers: the desktop host's file dialogs, the Android shell's plug-in, or the
// browser's download and file input.

import { invokeHost, isDesktopHost } from './hostBridge';
import { mobileBridge, mobilePlugin } from './mobileBridge';

export const BINARY_KINDS = {
  pdf: { mime: 'application/pdf', label: 'PDF dokument' },
  csv: { mime: 'text/csv', label: 'Tabuľka CSV' },
  docx: { mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', label: 'Dokument Word' },
  xlsx: { mime: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', label: 'Zošit Excel' },
  zip: { mime: 'application/zip', label: 'Archív ZIP' },
  html: { mime: 'text/html', label: 'Stránka HTML' },
} as const satisfies Record<string, { mime: string; label: string }>;

export type BinaryKind = keyof typeof BINARY_KINDS;

interface SaveAnswer {
  saved?: unknown;
}

interface LumorFilePlugin {
  save(args: { name: string; contents: string }): Promise<SaveAnswer>;
  saveBinary(args: { name: string; mime: string; base64: string }): Promise<SaveAnswer>;
}

const DOWNLOAD_URL_LIFETIME_MS = 10_000;
// Keeps each String.fromCharCode call well inside the engines' argument-count limit.
const BASE64_SLICE = 32_768;

type FileHost = 'desktop' | 'android' | 'browser';

// Asked anew on every call: the bridges are injected by the host, not by this module.
function fileHost(): FileHost {
  if (isDesktopHost()) return 'desktop';
  if (mobileBridge()?.getPlatform?.() === 'android') return 'android';
  return 'browser';
}

function lumorFile(): LumorFilePlugin {
  const plugin = mobilePlugin<LumorFilePlugin>('LumorFile');
  if (!plugin) throw new Error('LumorFile plug-in is missing');
  return plugin;
}

export async function saveBackupFile(name: string, text: string): Promise<boolean> {
  switch (fileHost()) {
    case 'desktop':
      return (await invokeHost<boolean>('backup_save_file', { name, contents: text })) === true;
    case 'android':
      return (await lumorFile().save({ name, contents: text })).saved === true;
    case 'browser':
      download(new Blob([text], { type: 'application/json' }), name);
      return true;
  }
}

/** The chosen backup's text, or null when nothing was chosen (or, in a browser, it cannot be read). */
export async function openBackupFile(): Promise<string | null> {
  if (fileHost() === 'desktop') return invokeHost<string | null>('backup_open_file');
  return pickTextFile('.json,application/json');
}

export async function saveBlobFile(name: string, blob: Blob, kind: BinaryKind = 'pdf'): Promise<boolean> {
  if (!Object.hasOwn(BINARY_KINDS, kind)) throw new Error(`Unknown file kind: ${String(kind)}`);
  const { mime, label } = BINARY_KINDS[kind];
  switch (fileHost()) {
    case 'desktop': {
      // The host reads a JSON array of numbers; a typed array would arrive as an object.
      const bytes = Array.from(await blobBytes(blob));
      return (await invokeHost<boolean>('file_save_binary', { name, bytes, ext: kind, label })) === true;
    }
    case 'android': {
      const base64 = toBase64(await blobBytes(blob));
      return (await lumorFile().saveBinary({ name, mime, base64 })).saved === true;
    }
    case 'browser':
      download(blob, name);
      return true;
  }
}

export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let start = 0; start < bytes.length; start += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(start, start + BASE64_SLICE));
  }
  return btoa(binary);
}

/** The five as one object, for screens that load this module on demand. */
export const backupFile = { saveBackupFile, openBackupFile, saveBlobFile, toBase64, BINARY_KINDS } as const;

async function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  // The browser may still be reading the blob after the click returns.
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

function pickTextFile(accept: string): Promise<string | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) resolve(null);
      else file.text().then(resolve, () => resolve(null));
    });
    input.addEventListener('cancel', () => resolve(null));
    input.click();
  });
}
