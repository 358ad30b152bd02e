// The built app served by Vite's preview server on loopback under a content-security policy like
// the desktop host's, and headless Chromium to open it.

import { mkdtemp, rm } from 'node:fs/promises';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { build, preview, type PreviewServer } from 'vite';

const WEB_ROOT = fileURLToPath(new URL('..', import.meta.url));
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const runningAsRoot = process.getuid?.() === 0;
const STYLE_NONCE = '__LUMOR_STYLE_NONCE__';
// No inline scripts and no style attributes: only the nonce'd style element and our own files.
// The web service and the product site as a closed loopback port: what the page asks of them fails at
// once, and nothing leaves this machine.
const CLOSED_ORIGIN = 'https://127.0.0.1:1';
const CSP = `default-src 'self'; script-src 'self'; style-src 'self' 'nonce-${STYLE_NONCE}'; img-src 'self' data:; connect-src 'self' ${CLOSED_ORIGIN}; object-src 'none'`;

export interface BuiltApp {
  browser: Browser;
  url: string;
  close(): Promise<void>;
}

export async function startBuiltApp(): Promise<BuiltApp> {
  const outDir = await mkdtemp(join(tmpdir(), 'lumor-e2e-'));
  process.env.VITE_LUMOR_API_ORIGIN = CLOSED_ORIGIN;
  process.env.VITE_LUMOR_SITE_ORIGIN = CLOSED_ORIGIN;
  await build({ root: WEB_ROOT, logLevel: 'error', build: { outDir, emptyOutDir: true } });
  const server: PreviewServer = await preview({
    root: WEB_ROOT,
    logLevel: 'error',
    build: { outDir },
    preview: { host: '127.0.0.1', port: 0, strictPort: true, headers: { 'Content-Security-Policy': CSP } },
  });
  const { port } = server.httpServer.address() as AddressInfo;
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    // Playwright passes --no-sandbox unless the sandbox is asked for; only root needs it off.
    chromiumSandbox: !runningAsRoot,
    args: ['--disable-background-networking'],
  });
  return {
    browser,
    url: `http://127.0.0.1:${port}/`,
    async close() {
      await browser.close();
      await new Promise<void>((resolve) => server.httpServer.close(() => resolve()));
      await rm(outDir, { recursive: true, force: true });
    },
  };
}

export interface Opened {
  context: BrowserContext;
  page: Page;
  violations: string[];
}

export async function openApp(
  app: BuiltApp,
  options: { initScript?: string; viewport?: { width: number; height: number } } = {},
): Promise<Opened> {
  const context = await app.browser.newContext({ acceptDownloads: true, viewport: options.viewport });
  if (options.initScript) await context.addInitScript(options.initScript);
  const page = await context.newPage();
  const violations: string[] = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
  });
  await page.goto(app.url);
  await page.waitForSelector('html[data-booted="true"]');
  return { context, page, violations };
}
