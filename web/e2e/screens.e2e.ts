// What a family meets on screen, in headless Chromium at a desktop window's sizes: the adult
// panel (the child's form, backup and restore, the update check), the class join form and a round.
// Boxes are checked against the window and their parents; with LUMOR_SCREENSHOT_DIR set, each
// screen is also saved there as a picture.

import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openApp, startBuiltApp, type BuiltApp } from './builtApp';

// The host's window opens at 1280×800 and goes down to 900×600; a browser window may be narrower.
const SIZES = [
  [1280, 800],
  [900, 600],
  [800, 600],
] as const;
const SCREENSHOTS = process.env.LUMOR_SCREENSHOT_DIR;

let app: BuiltApp;

beforeAll(async () => {
  app = await startBuiltApp();
  if (SCREENSHOTS) await mkdir(SCREENSHOTS, { recursive: true });
}, 120_000);

afterAll(async () => {
  await app?.close();
});

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function box(locator: Locator): Promise<Box> {
  const found = await locator.boundingBox();
  if (!found) throw new Error(`${locator} has no box`);
  return found;
}

// Half a pixel of rounding either way.
function within(inner: Box, outer: Box): boolean {
  return (
    inner.x >= outer.x - 0.5 &&
    inner.y >= outer.y - 0.5 &&
    inner.x + inner.width <= outer.x + outer.width + 0.5 &&
    inner.y + inner.height <= outer.y + outer.height + 0.5
  );
}

async function expectInView(page: Page, locator: Locator, parent?: Locator): Promise<void> {
  const size = page.viewportSize()!;
  const own = await box(locator);
  expect(within(own, { x: 0, y: 0, ...size }), `${locator} inside the window`).toBe(true);
  if (parent) expect(within(own, await box(parent)), `${locator} inside ${parent}`).toBe(true);
}

/** Side by side: the two boxes share some of their height. */
async function expectBeside(first: Locator, second: Locator): Promise<void> {
  const [a, b] = [await box(first), await box(second)];
  expect(a.y < b.y + b.height && b.y < a.y + a.height, `${first} beside ${second}`).toBe(true);
}

/** The width an input's placeholder needs in its own style, and the room the field gives it. */
async function expectPlaceholderFits(field: Locator): Promise<void> {
  const { text, needed, room } = await field.evaluate((input: HTMLInputElement) => {
    const hint = getComputedStyle(input, '::placeholder');
    const context = document.createElement('canvas').getContext('2d')!;
    context.font = `${hint.fontStyle} ${hint.fontWeight} ${hint.fontSize} ${hint.fontFamily}`;
    const shown = hint.textTransform === 'uppercase' ? input.placeholder.toUpperCase() : input.placeholder;
    const spacing = parseFloat(hint.letterSpacing) || 0;
    const own = getComputedStyle(input);
    return {
      text: shown,
      needed: context.measureText(shown).width + spacing * shown.length,
      room: input.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight),
    };
  });
  expect(needed, `"${text}" fits its field`).toBeLessThanOrEqual(room);
}

async function picture(page: Page, name: string, [width, height]: readonly [number, number]): Promise<void> {
  if (SCREENSHOTS) await page.screenshot({ path: join(SCREENSHOTS, `${name}-${width}x${height}.png`) });
}

async function openPanel(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Pre rodičov' }).click();
  await page.getByLabel('Nový PIN').fill('2580');
  await page.getByLabel('Zopakujte PIN').fill('2580');
  await page.getByRole('button', { name: 'Pokračovať' }).click();
  await page.getByRole('heading', { name: 'Pre rodičov' }).waitFor();
}

// As an adult scrolls: just far enough that the button shows at the window's bottom edge.
async function scrollToBottomEdge(button: Locator): Promise<void> {
  await button.evaluate((element) => element.scrollIntoView({ block: 'end' }));
}

describe.each(SIZES)('at %i×%i', (width, height) => {
  const size = [width, height] as const;
  const viewport = { width, height };

  it('shows the adult panel whole, and each outcome beside the button that asked for it', async () => {
    const { context, page, violations } = await openApp(app, { viewport });
    try {
      await openPanel(page);
      const child = page.getByRole('region', { name: 'Dieťa' });
      await expectPlaceholderFits(child.getByLabel('Meno'));
      await expectInView(page, child.getByLabel('Meno'), child);
      await picture(page, 'panel', size);

      const backup = page.getByRole('region', { name: 'Záloha' });
      const save = backup.getByRole('button', { name: 'Uložiť zálohu' });
      await scrollToBottomEdge(save);
      const [download] = await Promise.all([page.waitForEvent('download'), save.click()]);
      const saved = backup.getByRole('status');
      await expect.poll(() => saved.textContent()).toBe('Záloha je uložená.');
      await expectInView(page, saved, backup);
      await expectBeside(saved, save);

      const open = backup.getByRole('button', { name: 'Obnoviť zo zálohy…' });
      await scrollToBottomEdge(open);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), open.click()]);
      await chooser.setFiles(await download.path());
      const question = backup.getByRole('group', { name: 'Potvrdenie obnovenia' });
      await question.waitFor();
      await expect.poll(() => question.boundingBox().then((b) => b!.y + b!.height)).toBeLessThanOrEqual(height);
      await expectInView(page, question, backup);
      await picture(page, 'panel-restore-question', size);
      await question.getByRole('button', { name: 'Obnoviť' }).click();
      const restored = backup.getByRole('status');
      await expect.poll(() => restored.textContent()).toBe('Záloha je obnovená.');
      await expectInView(page, restored, backup);
      await expectBeside(restored, open);
      await picture(page, 'panel-restored', size);

      // The version file is not on this server: the check must say it did not get through.
      const updates = page.getByRole('region', { name: 'Aktualizácie' });
      const check = updates.getByRole('button', { name: 'Skontrolovať teraz' });
      await scrollToBottomEdge(check);
      await check.click();
      const outcome = updates.getByRole('status');
      await expect
        .poll(() => outcome.textContent().then((text) => text?.trim()))
        .toBe('Kontrola neprebehla: údaje o novej verzii sa nepodarilo načítať. Skúste to neskôr.');
      await expectInView(page, outcome, updates);
      await picture(page, 'panel-update-check', size);
      expect(violations).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('shows the class join form with its whole hint', async () => {
    const { context, page } = await openApp(app, { viewport });
    try {
      await page.getByRole('button', { name: /Trieda/ }).click();
      const code = page.getByLabel('Kód triedy alebo z kartičky');
      await code.waitFor();
      await expectPlaceholderFits(code);
      await expectInView(page, code);
      await picture(page, 'join-form', size);
    } finally {
      await context.close();
    }
  });

  it('shows a round with its progress, and one way on when it is finished', async () => {
    const { context, page } = await openApp(app, { viewport });
    try {
      await page.getByRole('button', { name: 'Sčítanie do 20' }).click();
      await page.getByRole('button', { name: 'Základ' }).click();
      const bar = page.getByRole('progressbar', { name: 'Hotové úlohy' });
      const position = page.getByText('Úloha 1 z 10');
      await expectInView(page, bar, page.locator('header.bar'));
      await expectBeside(bar, position);
      await picture(page, 'round', size);

      for (let task = 1; task <= 10; task++) {
        for (const wrong of ['99', '98']) {
          await page.getByLabel('Odpoveď').fill(wrong);
          await page.getByRole('button', { name: 'Skontrolovať' }).click();
        }
        if (task < 10) {
          expect(await bar.getAttribute('value')).toBe(String(task));
          await page.getByRole('button', { name: 'Ďalej' }).click();
        }
      }
      await page.getByRole('heading', { name: 'Hotovo!' }).waitFor();
      expect(await page.getByRole('button', { name: 'Koniec' }).count()).toBe(0);
      const back = page.getByRole('button', { name: 'Späť na cvičenia' });
      await expectInView(page, back);
      await picture(page, 'round-done', size);
      await back.click();
      await page.getByRole('heading', { name: 'Ahoj!' }).waitFor();
    } finally {
      await context.close();
    }
  });
});
