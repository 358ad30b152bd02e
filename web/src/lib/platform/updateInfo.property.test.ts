import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { variantsOf } from '../app/testVariants';
import { parseUpdateInfo } from './updateInfo';

const valid = {
  version: '0.7.0',
  date: '2027-04-01',
  notes: ['Nové úlohy.', 'Opravy.'],
  windows: { version: '0.7.1', url: 'https://lumor.example/Lumor-0.7.1.exe', sha256: 'a'.repeat(64) },
};
const other = fc.oneof(
  fc.jsonValue({ maxDepth: 2 }),
  fc.constantFrom('0.7', '1.2.3.4', ' 1.2.3', '2027-4-1', 'http://lumor.example/x.exe', 'A'.repeat(64), ''),
  fc.constant('x'.repeat(401)),
  fc.array(fc.string({ maxLength: 3 }), { maxLength: 8 }),
);
const variant = variantsOf(valid, other, ['version', 'date', 'notes', 'windows', 'url', 'sha256']);

describe('the update record reader', () => {
  it('never throws, and gives null or a record of its form', () => {
    fc.assert(
      fc.property(fc.oneof(fc.anything(), variant), (value) => {
        const info = parseUpdateInfo(value);
        if (info === null) return;
        expect(info.version).toMatch(/^\d+\.\d+\.\d+$/);
        expect(info.date === null || /^\d{4}-\d{2}-\d{2}$/.test(info.date)).toBe(true);
        expect(info.notes.length).toBeLessThanOrEqual(5);
        for (const note of info.notes) expect(note.length >= 1 && note.length <= 400).toBe(true);
        if (info.windows) {
          expect(info.windows.url.startsWith('https://')).toBe(true);
          expect(info.windows.sha256).toMatch(/^[0-9a-f]{64}$/);
          expect(info.windows.version).toMatch(/^\d+\.\d+\.\d+$/);
        }
      }),
      { numRuns: 2000 },
    );
  });

  it('reads a record it gave, stored and read back, as the same record', () => {
    fc.assert(
      fc.property(variant, (value) => {
        const info = parseUpdateInfo(value);
        if (info) expect(parseUpdateInfo(JSON.parse(JSON.stringify(info)))).toEqual(info);
      }),
      { numRuns: 2000 },
    );
  });
});
