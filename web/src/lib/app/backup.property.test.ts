import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { buildBackup, DAMAGED_BACKUP, NOT_A_BACKUP, otherVersionText, readBackup } from './backup';
import { PROFILE, round } from './testFixtures';
import { variantsOf } from './testVariants';

const valid = buildBackup(
  {
    profiles: [
      PROFILE,
      { ...PROFILE, id: '01J0000000000000000000PRF2', nickname: { adjective: 1, animal: 1, number: 7 } },
    ],
    rounds: [round('R1'), round('R2', { grade: null })],
    meta: [
      ['lvl:nasobilka', 2],
      ['update:prefs', { auto: true }],
    ],
  },
  '01J000000000000000000DEVC1',
  new Date('2027-03-01T10:00:00Z'),
);
const NAMES = ['format', 'version', 'app', 'createdAt', 'deviceId', 'profiles', 'rounds', 'meta', 'id', 'name', 'x'];
const other = fc.oneof(
  fc.jsonValue({ maxDepth: 2 }),
  fc.constantFrom(1, 2, 3, 2.5, '', 'lumor-zaloha', '2027-03-01T10:00:00.000Z', 'x'.repeat(201)),
);
const variant = variantsOf(valid, other, NAMES);

function isAnswerOfItsForm(text: string, read: ReturnType<typeof readBackup>): boolean {
  if (read.ok || read.error === NOT_A_BACKUP || read.error === DAMAGED_BACKUP) return true;
  const { version } = JSON.parse(text);
  return Number.isInteger(version) && read.error === otherVersionText(version);
}

describe('the backup reader', () => {
  it('never throws and answers a backup or one of its three refusals', () => {
    const text = fc.oneof(fc.string({ unit: 'binary' }), fc.json(), variant.map((v) => JSON.stringify(v)));
    fc.assert(
      fc.property(text, (t) => {
        expect(isAnswerOfItsForm(t, readBackup(t))).toBe(true);
      }),
      { numRuns: 1000 },
    );
  });

  it('reads a backup it accepted, saved again, as the same backup', () => {
    fc.assert(
      fc.property(variant, (file) => {
        const read = readBackup(JSON.stringify(file));
        if (read.ok) expect(readBackup(JSON.stringify(read.backup))).toEqual(read);
      }),
      { numRuns: 1000 },
    );
  });

  it('refuses the whole file for one bad record', () => {
    const broken = fc.oneof(fc.constantFrom(null, 5, 'x', [], {}), fc.record({ id: fc.string() }));
    fc.assert(
      fc.property(fc.constantFrom('profiles', 'rounds', 'meta'), fc.nat(1), broken, (list, at, entry) => {
        const records = [...(valid[list] as unknown[])];
        records[at] = entry;
        expect(readBackup(JSON.stringify({ ...valid, [list]: records }))).toEqual({ ok: false, error: DAMAGED_BACKUP });
      }),
    );
  });

  it('names the version of a backup of another version', () => {
    fc.assert(
      fc.property(fc.integer().filter((v) => v !== 2), (version) => {
        const read = readBackup(JSON.stringify({ ...valid, version }));
        expect(read).toEqual({ ok: false, error: otherVersionText(version) });
      }),
    );
  });
});
