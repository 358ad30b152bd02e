// The built app in headless Chromium, served by Vite's preview server on loopback under a
// content-security policy like the desktop host's: the home, the adult panel behind the PIN, a
// backup download, and a start without IndexedDB.

import { readFile } from 'node:fs/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openApp as openBuiltApp, startBuiltApp, type BuiltApp, type Opened } from './builtApp';

const NOT_DESKTOP = 'Sieťový režim sa spúšťa vo Windows aplikácii Lumor na počítači učiteľa.';
const MEMORY_NOTICE =
  'Lumor tu nemôže ukladať údaje natrvalo, a tak sa pokrok po zatvorení stratí. Zálohu si uložíte v časti Pre rodičov.';

let app: BuiltApp;

beforeAll(async () => {
  app = await startBuiltApp();
}, 120_000);

afterAll(async () => {
  await app?.close();
});

const openApp = (initScript?: string): Promise<Opened> => openBuiltApp(app, { initScript });

describe('the built app in a browser', () => {
  it('opens on the home and keeps the child across a reload', async () => {
    const { context, page, violations } = await openApp();
    try {
      await page.getByRole('heading', { name: 'Ahoj!' }).waitFor();
      expect(await page.locator('#splash').isHidden()).toBe(true);
      expect(await page.getByRole('img', { name: 'Dunka' }).count()).toBe(1);
      expect(await page.getByRole('alert').count()).toBe(0);
      const nickname = await page.locator('.nick').textContent();

      await page.reload();
      await page.waitForSelector('html[data-booted="true"]');
      expect(await page.locator('.nick').textContent()).toBe(nickname);
      expect(violations).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens the adult panel behind the PIN, from its own chunk, and saves a backup as a download', async () => {
    const { context, page, violations } = await openApp();
    try {
      const panelChunk = page.waitForRequest(/\/assets\/ParentPanel-[^/]+\.js$/);
      await page.getByRole('button', { name: 'Pre rodičov' }).click();
      await page.getByRole('dialog', { name: 'Pre dospelých' }).waitFor();
      expect(await page.getByRole('heading', { name: 'Pre rodičov' }).count()).toBe(0);
      await page.getByLabel('Nový PIN').fill('2580');
      await page.getByLabel('Zopakujte PIN').fill('2580');
      await page.getByRole('button', { name: 'Pokračovať' }).click();
      await page.getByRole('heading', { name: 'Pre rodičov' }).waitFor();
      await panelChunk;
      expect(page.url()).toMatch(/#\/rodic$/);
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.getByRole('button', { name: 'Uložiť zálohu' }).click(),
      ]);
      expect(download.suggestedFilename()).toMatch(/^lumor-zaloha-\d{4}-\d{2}-\d{2}\.json$/);
      const file = JSON.parse(await readFile(await download.path(), 'utf8'));
      expect(file).toMatchObject({ format: 'lumor-zaloha', version: 2 });
      expect(file.profiles.map((p: { name: string }) => p.name)).toEqual(['Dieťa']);
      expect(JSON.stringify(file)).not.toContain('2580');
      await page.getByText('Záloha je uložená.').waitFor();

      // The room runs only on the teacher's desktop host; in a browser its screen says so.
      const teacherChunk = page.waitForRequest(/\/assets\/ClassTeacher-[^/]+\.js$/);
      await page.getByRole('button', { name: 'Učebňa v sieti' }).click();
      await teacherChunk;
      await page.getByText(NOT_DESKTOP).waitFor();
      expect(page.url()).toMatch(/#\/ucebna$/);
      expect(violations).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each([
    ['missing', 'Object.defineProperty(window, "indexedDB", { configurable: true, value: undefined });'],
    [
      'refused',
      'Object.defineProperty(window, "indexedDB", { configurable: true, get() { throw new DOMException("denied", "SecurityError"); } });',
    ],
  ])('starts with IndexedDB %s and shows its notice', async (_, initScript) => {
    const { context, page } = await openApp(initScript);
    try {
      await page.getByRole('heading', { name: 'Ahoj!' }).waitFor();
      expect(await page.getByRole('alert').textContent()).toBe(MEMORY_NOTICE);
      await page.getByRole('button', { name: 'Sčítanie do 20' }).click();
      await page.getByRole('button', { name: 'Základ' }).click();
      await page.getByLabel('Odpoveď').waitFor();
    } finally {
      await context.close();
    }
  });
});
