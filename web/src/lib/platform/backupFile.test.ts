import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BINARY_KINDS, openBackupFile, saveBackupFile, saveBlobFile, toBase64, type BinaryKind } from './backupFile';
import { installDesktopHost, installMobileShell, removeHosts } from './fakeHosts';

afterEach(() => {
  removeHosts();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const pdfBytes = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x00, 0xff, 0x80]);

describe('desktop host', () => {
  it('saves a backup with backup_save_file and answers the dialog result', async () => {
    const answers = [true, false];
    const host = installDesktopHost(() => answers.shift());
    await expect(saveBackupFile('Záloha 2024/05.json', '{"v":1}')).resolves.toBe(true);
    await expect(saveBackupFile('x.json', '')).resolves.toBe(false);
    expect(host.calls).toEqual([
      { cmd: 'backup_save_file', args: { name: 'Záloha 2024/05.json', contents: '{"v":1}' } },
      { cmd: 'backup_save_file', args: { name: 'x.json', contents: '' } },
    ]);
  });

  it.each([
    ['the text', '\uFEFF{"v":1}', '\uFEFF{"v":1}'],
    ['null on cancel', null, null],
    ['an empty file as empty text', '', ''],
  ])('opens a backup with backup_open_file: %s', async (_name, answer, expected) => {
    const host = installDesktopHost(() => answer);
    await expect(openBackupFile()).resolves.toBe(expected);
    expect(host.calls).toEqual([{ cmd: 'backup_open_file', args: {} }]);
  });

  it.each(['Toto nie je záloha Lumora.', 'Súbor je priveľký – nie je to záloha Lumora.'])(
    'passes the host refusal "%s" on unchanged',
    async (text) => {
      installDesktopHost(() => {
        throw new Error(text);
      });
      await expect(openBackupFile()).rejects.toThrow(text);
    },
  );

  it.each<[BinaryKind | undefined, string, string]>([
    [undefined, 'pdf', 'PDF dokument'],
    ['csv', 'csv', 'Tabuľka CSV'],
    ['xlsx', 'xlsx', 'Zošit Excel'],
  ])('saves a document of kind %s with file_save_binary as a plain byte array', async (kind, ext, label) => {
    const host = installDesktopHost(() => true);
    const blob = new Blob([pdfBytes], { type: 'application/octet-stream' });
    await expect(saveBlobFile('správa.pdf', blob, kind)).resolves.toBe(true);
    expect(host.calls).toEqual([
      { cmd: 'file_save_binary', args: { name: 'správa.pdf', bytes: [...pdfBytes], ext, label } },
    ]);
    expect(Array.isArray((host.calls[0].args as { bytes: unknown }).bytes)).toBe(true);
  });

  it('answers false when the save dialog is cancelled and passes the kind refusal on', async () => {
    const host = installDesktopHost((_cmd, args) => {
      if ((args as { ext: string }).ext === 'zip') throw new Error('Nepovolený druh súboru.');
      return false;
    });
    await expect(saveBlobFile('a.csv', new Blob(['a;b']), 'csv')).resolves.toBe(false);
    await expect(saveBlobFile('a.zip', new Blob(['PK']), 'zip')).rejects.toThrow('Nepovolený druh súboru.');
    expect(host.calls[1].args).toMatchObject({ ext: 'zip', label: 'Archív ZIP' });
  });

  it('refuses a kind outside BINARY_KINDS before asking the host', async () => {
    const host = installDesktopHost(() => true);
    for (const kind of ['json', 'toString', 'PDF']) {
      await expect(saveBlobFile('a', new Blob(['x']), kind as BinaryKind)).rejects.toThrow(`Unknown file kind: ${kind}`);
    }
    expect(host.calls).toEqual([]);
  });
});

describe('Android shell', () => {
  function installLumorFile(saved: unknown = true, platform = 'android') {
    const plugin = {
      save: vi.fn(async (_args: unknown) => ({ saved })),
      saveBinary: vi.fn(async (_args: unknown) => ({ saved })),
    };
    installMobileShell({ isNativePlatform: () => true, getPlatform: () => platform, Plugins: { LumorFile: plugin } });
    return plugin;
  }

  it('saves a backup through LumorFile.save and answers its saved field', async () => {
    const plugin = installLumorFile(true);
    await expect(saveBackupFile('lumor-zaloha.json', '{"v":1}')).resolves.toBe(true);
    expect(plugin.save).toHaveBeenCalledWith({ name: 'lumor-zaloha.json', contents: '{"v":1}' });
    installLumorFile(false);
    await expect(saveBackupFile('a.json', '{}')).resolves.toBe(false);
  });

  it.each<[BinaryKind, string]>([
    ['zip', 'application/zip'],
    ['html', 'text/html'],
    ['pdf', 'application/pdf'],
  ])('saves a %s document through LumorFile.saveBinary as Base64', async (kind, mime) => {
    const plugin = installLumorFile(true);
    await expect(saveBlobFile('a', new Blob([pdfBytes]), kind)).resolves.toBe(true);
    expect(plugin.saveBinary).toHaveBeenCalledWith({ name: 'a', mime, base64: Buffer.from(pdfBytes).toString('base64') });
  });

  it('rejects with the plug-in error, and when the plug-in is missing', async () => {
    const plugin = installLumorFile();
    plugin.save.mockRejectedValueOnce(new Error('storage full'));
    await expect(saveBackupFile('a.json', '{}')).rejects.toThrow('storage full');

    installMobileShell({ isNativePlatform: () => true, getPlatform: () => 'android' });
    await expect(saveBlobFile('a', new Blob(['x']), 'csv')).rejects.toThrow('LumorFile plug-in is missing');
  });

  it('a shell on another platform downloads like a browser', async () => {
    const plugin = installLumorFile(true, 'ios');
    const downloads = captureDownloads();
    await expect(saveBackupFile('a.json', '{}')).resolves.toBe(true);
    expect(downloads).toHaveLength(1);
    expect(plugin.save).not.toHaveBeenCalled();
  });

  it('opens a backup with the file input', async () => {
    installLumorFile();
    const inputs = captureFileInputs();
    const opening = openBackupFile();
    choose(inputs[0], [new File(['{"v":2}'], 'z.json')]);
    await expect(opening).resolves.toBe('{"v":2}');
  });
});

// The anchor each download clicks, with the blob behind its object URL.
function captureDownloads() {
  const blobs = new Map<string, Blob>();
  let next = 0;
  vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
    const url = `blob:lumor/${next++}`;
    blobs.set(url, blob as Blob);
    return url;
  });
  const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
  const clicked: Array<{ link: HTMLAnchorElement; blob: Blob | undefined; connected: boolean }> = [];
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push({ link: this, blob: blobs.get(this.href), connected: this.isConnected });
  });
  return Object.assign(clicked, { revoked });
}

function captureFileInputs() {
  const inputs: HTMLInputElement[] = [];
  vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
    inputs.push(this);
  });
  return inputs;
}

function choose(input: HTMLInputElement, files: File[]) {
  Object.defineProperty(input, 'files', { configurable: true, value: files });
  input.dispatchEvent(new Event('change'));
}

describe('plain browser', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('downloads a backup as JSON under the name unchanged and revokes the URL after 10 s', async () => {
    const downloads = captureDownloads();
    await expect(saveBackupFile('Záloha 2024/05.json', '{"v":1}')).resolves.toBe(true);

    expect(downloads).toHaveLength(1);
    const [{ link, blob, connected }] = downloads;
    expect(link.download).toBe('Záloha 2024/05.json');
    expect(connected).toBe(false);
    expect(blob?.type).toBe('application/json');
    expect(await blob?.text()).toBe('{"v":1}');

    vi.advanceTimersByTime(9_999);
    expect(downloads.revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(downloads.revoked).toHaveBeenCalledWith(link.href);
  });

  it.each<BinaryKind>(['zip', 'html', 'pdf'])('downloads a %s document as the blob itself', async (kind) => {
    const downloads = captureDownloads();
    const blob = new Blob(['<p>x</p>'], { type: 'text/plain;charset=utf-8' });
    await expect(saveBlobFile('dokument', blob, kind)).resolves.toBe(true);
    expect(downloads[0].blob).toBe(blob);
    expect(downloads[0].link.download).toBe('dokument');
  });

  it('opens a detached file input for JSON and answers the first file', async () => {
    const inputs = captureFileInputs();
    const opening = openBackupFile();
    const [input] = inputs;
    expect({ type: input.type, accept: input.accept, connected: input.isConnected }).toEqual({
      type: 'file',
      accept: '.json,application/json',
      connected: false,
    });
    choose(input, [new File(['{"first":1}'], 'a.json'), new File(['{}'], 'b.json')]);
    await expect(opening).resolves.toBe('{"first":1}');
  });

  it.each([
    ['no file is chosen', (input: HTMLInputElement) => choose(input, [])],
    ['the input is cancelled', (input: HTMLInputElement) => input.dispatchEvent(new Event('cancel'))],
    [
      'the file cannot be read',
      (input: HTMLInputElement) => {
        const file = new File(['x'], 'a.json');
        vi.spyOn(file, 'text').mockRejectedValue(new DOMException('gone', 'NotReadableError'));
        choose(input, [file]);
      },
    ],
  ])('answers null when %s', async (_name, act) => {
    const inputs = captureFileInputs();
    const opening = openBackupFile();
    act(inputs[0]);
    await expect(opening).resolves.toBeNull();
  });
});

describe('toBase64', () => {
  it.each([
    ['empty', new Uint8Array(0)],
    ['every byte value', Uint8Array.from({ length: 256 }, (_, i) => i)],
    ['one slice and one byte more', Uint8Array.from({ length: 32_769 }, (_, i) => (i * 31 + 7) & 0xff)],
    ['several slices', Uint8Array.from({ length: 100_003 }, (_, i) => (i * 131) & 0xff)],
  ])('%s matches the standard encoding', (_name, bytes) => {
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });

  it('pads with "="', () => {
    expect([toBase64(new TextEncoder().encode('Ma')), toBase64(new TextEncoder().encode('M'))]).toEqual(['TWE=', 'TQ==']);
  });
});

it('BINARY_KINDS labels the six kinds', () => {
  expect(Object.fromEntries(Object.entries(BINARY_KINDS).map(([kind, { label }]) => [kind, label]))).toEqual({
    pdf: 'PDF dokument',
    csv: 'Tabuľka CSV',
    docx: 'Dokument Word',
    xlsx: 'Zošit Excel',
    zip: 'Archív ZIP',
    html: 'Stránka HTML',
  });
});
