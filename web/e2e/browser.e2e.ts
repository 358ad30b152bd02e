// The built app in headless Chromium, served by Vite's preview server on loopback under a
// content-security policy like the desktop host's: the home, the adult panel behind the PIN, a
// backup download, a start without IndexedDB, and the teacher's lesson screen on a small window.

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

const openApp = (initScript?: string, viewport?: { width: number; height: number }): Promise<Opened> =>
  openBuiltApp(app, { initScript, viewport });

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

// A desktop host that starts a room and hands the page's pupils over `window.lumorPupil`.
const FAKE_DESKTOP_HOST = `
  const handlers = {};
  window.__LUMOR_HOST__ = {
    async invoke(cmd) {
      if (cmd === 'classroom_start') return { ip: '192.168.1.20', port: 47801 };
      if (cmd === 'classroom_send') return 1;
      return null;
    },
    async listen(event, handler) {
      (handlers[event] ??= new Set()).add(handler);
      return () => handlers[event].delete(handler);
    },
  };
  window.lumorPupil = (id, message) => {
    for (const handler of handlers.classroom ?? []) handler({ event: 'classroom', payload: { kind: 'message', id, data: JSON.stringify(message) } });
  };
`;

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;

const SMALL_WINDOW = { width: 900, height: 600 };

/** The lesson screen on a small window, its room running, reached as a teacher does. */
async function openTeacherScreen(): Promise<Opened> {
  const opened = await openApp(FAKE_DESKTOP_HOST, SMALL_WINDOW);
  const { page } = opened;
  await page.getByRole('button', { name: 'Pre rodičov' }).click();
  await page.getByLabel('Nový PIN').fill('2580');
  await page.getByLabel('Zopakujte PIN').fill('2580');
  await page.getByRole('button', { name: 'Pokračovať' }).click();
  await page.getByRole('button', { name: 'Učebňa v sieti' }).click();
  await page.getByText('R2M0-2501').waitFor();
  return opened;
}

describe('the teacher\'s lesson screen', () => {
  it('at 900×600 shows the code, the counts, the form and the first row of cards without scrolling', async () => {
    const { context, page } = await openTeacherScreen();
    try {
      await page.getByLabel('Trieda').fill('2.A');
      await page.getByLabel('Cvičenie').selectOption('scitanie-do-20');
      await page.getByLabel('Súťaž').check();
      await page.getByLabel('Čas').selectOption('30');
      await page.getByRole('button', { name: 'Spustiť súťaž' }).click();

      const names = ['Anna', 'Boris', 'Cyril', 'Dana', 'Eva', 'Fero', 'Gabika', 'Hugo', 'Ivana', 'Jano'];
      await page.evaluate((names) => {
        const pupil = (window as unknown as { lumorPupil: (id: string, message: unknown) => void }).lumorPupil;
        names.forEach((name, i) => {
          pupil(`s${i + 1}`, { t: 'hello', v: 1, name, nickname: { adjective: i, animal: i }, ageGroup: 'cyklus1' });
          pupil(`s${i + 1}`, { t: 'progress', exerciseKey: 'scitanie-do-20', done: i, total: 30, first: i });
        });
        for (const id of ['s1', 's2', 's3', 's4']) {
          pupil(id, { t: 'finished', exerciseKey: 'scitanie-do-20', tasks: 30, first: 28, retry: 1, wrong: 1, percent: 96.67, grade: 1, durationMs: 600000 });
        }
      }, names);
      await page.getByText('Jano').waitFor();
      // LUMOR_E2E_SHOT=file.png keeps a picture of the screen for a look by eye.
      if (process.env.LUMOR_E2E_SHOT) await page.screenshot({ path: process.env.LUMOR_E2E_SHOT });

      const screenBox = { x: 0, y: 0, ...SMALL_WINDOW };
      const box = async (selector: string) => (await page.locator(selector).first().boundingBox())!;
      for (const part of ['.code-box', '.counts', 'form.assign']) expect(inside(await box(part), screenBox), part).toBe(true);
      const cards = await page.locator('.card').evaluateAll((all) => all.map((card) => card.getBoundingClientRect().top));
      const firstRow = cards.filter((top) => top === cards[0]).length;
      expect(firstRow).toBeGreaterThan(1);
      for (let i = 0; i < firstRow; i++) {
        expect(inside((await page.locator('.card').nth(i).boundingBox())!, screenBox), `card ${i}`).toBe(true);
      }
      expect(await page.evaluate(() => window.scrollY)).toBe(0);
    } finally {
      await context.close();
    }
  });

  it('keeps every card\'s progress bar inside its border', async () => {
    const { context, page } = await openTeacherScreen();
    try {
      await page.evaluate(() => {
        const pupil = (window as unknown as { lumorPupil: (id: string, message: unknown) => void }).lumorPupil;
        for (let i = 1; i <= 7; i++) {
          pupil(`s${i}`, { t: 'hello', v: 1, name: `Žiak${i}`, nickname: { adjective: i, animal: i }, ageGroup: 'cyklus1' });
          pupil(`s${i}`, { t: 'progress', exerciseKey: 'scitanie-do-20', done: 3, total: 10, first: 3 });
        }
      });
      await page.locator('.card progress').nth(6).waitFor();
      const escaped = await page.locator('.card').evaluateAll((cards) =>
        cards.flatMap((card, i) => {
          const outer = card.getBoundingClientRect();
          const bar = card.querySelector('progress')!.getBoundingClientRect();
          return bar.left >= outer.left && bar.right <= outer.right ? [] : [i];
        }),
      );
      expect(escaped).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
