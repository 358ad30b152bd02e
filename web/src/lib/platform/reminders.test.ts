import { describe, expect, it } from 'vitest';
import {
  isoWeekday,
  localDateKey,
  normalizeReminder,
  parseReminderTime,
  reminderClosesDay,
  reminderDecision,
  reminderDelivery,
  reminderDeliveryText,
  reminderSummary,
  reminderTimes,
  type ChildStatus,
  type ReminderSettings,
} from './reminders';

const WORKDAYS: ReminderSettings = { enabled: true, time: '17:00', days: [1, 2, 3, 4, 5], skipIfPracticed: true };
const EVERY_DAY: ReminderSettings = { ...WORKDAYS, days: [1, 2, 3, 4, 5, 6, 7] };
// 18 January 2027 is a Monday.
const monday = (hours: number, minutes = 0) => new Date(2027, 0, 18, hours, minutes);
const FREE: ChildStatus = { limitReached: false, practiced: false };
const DONE: ChildStatus = { limitReached: false, practiced: true };
const TIRED: ChildStatus = { limitReached: true, practiced: false };

describe('reminder settings', () => {
  it.each([
    ['00:00', 0],
    ['23:59', 1439],
    ['17:05', 1025],
    ['24:00', null],
    ['7:05', null],
    ['17:60', null],
    [' 17:00', null],
    [1700, null],
  ])('parseReminderTime(%j)', (text, minutes) => {
    expect(parseReminderTime(text)).toBe(minutes);
  });

  it('normalises stored settings', () => {
    expect(normalizeReminder(null)).toEqual({ enabled: false, time: '17:00', days: [1, 2, 3, 4, 5], skipIfPracticed: true });
    expect(normalizeReminder({ enabled: 'yes', time: '25:00', days: ['1', 1, 1, 8, 2.5], skipIfPracticed: 0 })).toEqual({
      enabled: false,
      time: '17:00',
      days: [1],
      skipIfPracticed: true,
    });
    expect(normalizeReminder({ enabled: true, time: '06:30', days: [7, 3], skipIfPracticed: false })).toEqual({
      enabled: true,
      time: '06:30',
      days: [3, 7],
      skipIfPracticed: false,
    });
    expect(normalizeReminder({ days: [] }).days).toEqual([]);
  });

  it('numbers weekdays from Monday and keys dates in local time', () => {
    expect(isoWeekday(monday(12))).toBe(1);
    expect(isoWeekday(new Date(2027, 0, 24))).toBe(7);
    expect(localDateKey(new Date(2027, 0, 5, 23, 59))).toBe('2027-01-05');
  });
});

describe('reminderDecision', () => {
  it.each<[string, ReminderSettings, Date, string | null, boolean, ChildStatus[], string]>([
    ['switched off', { ...WORKDAYS, enabled: false }, monday(17), null, false, [FREE], 'off'],
    ['no days', { ...WORKDAYS, days: [] }, monday(17), null, false, [FREE], 'off'],
    ['a bad time', { ...WORKDAYS, time: '5pm' }, monday(17), null, false, [FREE], 'off'],
    ['a Saturday', WORKDAYS, new Date(2027, 0, 23, 17), null, false, [FREE], 'not-today'],
    ['a settled day', WORKDAYS, monday(17, 5), '2027-01-18', false, [FREE], 'already'],
    ['16:59', WORKDAYS, monday(16, 59), '2027-01-17', false, [FREE], 'not-yet'],
    ['17:00', WORKDAYS, monday(17), null, false, [FREE], 'show'],
    ['17:15', WORKDAYS, monday(17, 15), null, false, [TIRED, FREE], 'show'],
    ['17:16', WORKDAYS, monday(17, 16), null, false, [FREE], 'too-late'],
    ['the app in use', WORKDAYS, monday(17, 15), null, true, [FREE], 'in-use'],
    ['every child done or tired', WORKDAYS, monday(17, 15), null, false, [DONE, TIRED], 'kids'],
    ['practised, not skipped', { ...WORKDAYS, skipIfPracticed: false }, monday(17), null, false, [DONE], 'show'],
    ['no children', WORKDAYS, monday(17), null, false, [], 'kids'],
  ])('%s: %s', (_name, settings, now, lastDay, inUse, kids, decision) => {
    expect(reminderDecision(settings, now, lastDay, inUse, kids)).toBe(decision);
  });

  it('settles the day on show, in use and kids only', () => {
    expect(['show', 'in-use', 'kids', 'off', 'not-today', 'already', 'not-yet', 'too-late'].filter((d) => reminderClosesDay(d as never))).toEqual([
      'show',
      'in-use',
      'kids',
    ]);
  });
});

describe('reminderTimes', () => {
  it('starts tomorrow once today’s time has passed', () => {
    const times = reminderTimes(EVERY_DAY, monday(18), null, [FREE]);
    expect(times).toHaveLength(13);
    expect(times[0]).toEqual(new Date(2027, 0, 19, 17));
    expect(times.at(-1)).toEqual(new Date(2027, 0, 31, 17));
  });

  it('keeps today only while it is unsettled and some child can practise', () => {
    expect(reminderTimes(WORKDAYS, monday(10), null, [FREE])[0]).toEqual(monday(17));
    expect(reminderTimes(WORKDAYS, monday(10), '2027-01-18', [FREE])[0]).toEqual(new Date(2027, 0, 19, 17));
    expect(reminderTimes(WORKDAYS, monday(10), null, [DONE])[0]).toEqual(new Date(2027, 0, 19, 17));
    expect(reminderTimes(WORKDAYS, monday(17), null, [FREE])[0]).toEqual(new Date(2027, 0, 19, 17));
  });

  it('plans only the chosen weekdays, and nothing while off', () => {
    const weekend = reminderTimes({ ...WORKDAYS, days: [6, 7] }, monday(10), null, [FREE]);
    expect(weekend.map((d) => d.getDate())).toEqual([23, 24, 30, 31]);
    expect(reminderTimes(WORKDAYS, monday(10), null, [FREE], 5)).toHaveLength(5);
    expect(reminderTimes({ ...WORKDAYS, enabled: false }, monday(10), null, [FREE])).toEqual([]);
    expect(reminderTimes({ ...WORKDAYS, days: [] }, monday(10), null, [FREE])).toEqual([]);
  });
});

describe('reminder texts', () => {
  it.each<[ReminderSettings, string]>([
    [{ ...WORKDAYS, enabled: false }, 'Pripomienka je vypnutá.'],
    [{ ...WORKDAYS, days: [] }, 'Nie je vybraný žiadny deň.'],
    [EVERY_DAY, 'Pripomienka každý deň o 17:00, najviac raz za deň.'],
    [WORKDAYS, 'Pripomienka cez pracovné dni o 17:00, najviac raz za deň.'],
    [{ ...WORKDAYS, days: [6, 7] }, 'Pripomienka cez víkend o 17:00, najviac raz za deň.'],
    [{ ...WORKDAYS, days: [1, 3, 5], time: '08:15' }, 'Pripomienka Po, St, Pi o 08:15, najviac raz za deň.'],
  ])('%j', (settings, text) => {
    expect(reminderSummary(settings)).toBe(text);
  });

  it.each([
    ['android', false, 'system'],
    ['ios', true, 'system'],
    ['windows', false, 'running'],
    ['linux', true, 'running'],
    ['web', true, 'open'],
    ['web', false, 'none'],
  ] as const)('delivery on %s with web notifications %s: %s', (platform, web, delivery) => {
    expect(reminderDelivery(platform, web)).toBe(delivery);
    expect(reminderDeliveryText(delivery)).toMatch(/\.$/);
  });
});
