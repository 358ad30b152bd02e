// The plain-browser ways of the file bridge in headless Chromium: a real download and a real
// file input, on a page served by Vite on loopback.

import { readFile } from 'node:fs/promises';
import type { AddressInfo } from 'node:net';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Download, type Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

const WEB_ROOT = fileURLToPath(new URL('..', import.meta.url));
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const runningAsRoot = process.getuid?.() === 0;

let server: ViteDevServer;
let browser: Browser;
let page: Page;
let pageUrl: string;

beforeAll(async () => {
  server = await createServer({
    configFile: false,
    root: WEB_ROOT,
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true },
  });
  await server.listen();
  const { port } = server.httpServer!.address() as AddressInfo;
  pageUrl = `http://127.0.0.1:${port}/e2e/fileBridge.html`;
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    // Playwright passes --no-sandbox unless the sandbox is asked for; only root needs it off.
    chromiumSandbox: !runningAsRoot,
    args: ['--disable-background-networking'],
  });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

beforeEach(async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  page = await context.newPage();
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready="true"]');
  return () => context.close();
});

async function downloaded(download: Download): Promise<Buffer> {
  const path = await download.path();
  return readFile(path);
}

describe('browser download', () => {
  it('saves a backup under its name, unfiltered, with the text as written', async () => {
    const text = '{"profil":"Ďurko","body":42}\n';
    const [download, answer] = await Promise.all([
      page.waitForEvent('download'),
      page.evaluate((text) => window.backupFile.saveBackupFile('Záloha Lumora.json', text), text),
    ]);
    expect(answer).toBe(true);
    expect(download.suggestedFilename()).toBe('Záloha Lumora.json');
    expect((await downloaded(download)).toString('utf8')).toBe(text);
  });

  it.each(['csv', 'zip'] as const)('saves a %s document byte for byte', async (kind) => {
    const bytes = Array.from({ length: 70_000 }, (_, i) => (i * 37 + 11) & 0xff);
    const [download, answer] = await Promise.all([
      page.waitForEvent('download'),
      page.evaluate(
        ({ bytes, kind }) =>
          window.backupFile.saveBlobFile(`export.${kind}`, new Blob([new Uint8Array(bytes)]), kind),
        { bytes, kind },
      ),
    ]);
    expect(answer).toBe(true);
    expect(download.suggestedFilename()).toBe(`export.${kind}`);
    expect([...(await downloaded(download))]).toEqual(bytes);
  });
});

describe('browser file input', () => {
  async function openWith(buffer: Buffer): Promise<string | null> {
    const [, text] = await Promise.all([
      page.waitForEvent('filechooser').then(async (chooser) => {
        expect(chooser.isMultiple()).toBe(false);
        expect(await chooser.element().getAttribute('accept')).toBe('.json,application/json');
        await chooser.setFiles({ name: 'zaloha.json', mimeType: 'application/json', buffer });
      }),
      page.evaluate(() => window.backupFile.openBackupFile()),
    ]);
    return text;
  }

  it('reads the chosen file as text, without its byte-order mark', async () => {
    const text = '{"meno":"Žofia","trieda":"3.A"}';
    const withBom = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text, 'utf8')]);
    expect(await openWith(withBom)).toBe(text);
  });

  it('never refuses content: bytes that are not UTF-8 become replacement characters', async () => {
    // "čaj" in a single-byte Central European code page.
    expect(await openWith(Buffer.from([0xe8, 0x61, 0x6a]))).toBe('\uFFFDaj');
  });
});
