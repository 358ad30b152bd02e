export const GENITIVE_MONTHS = [
  'januára',
  'februára',
  'marca',
  'apríla',
  'mája',
  'júna',
  'júla',
  'augusta',
  'septembra',
  'októbra',
  'novembra',
  'decembra',
] as const;

// Lumor's dates are read in the Slovak zone, whatever the machine is set to.
const CLOCK_FORMAT = new Intl.DateTimeFormat('sk', {
  timeZone: 'Europe/Bratislava',
  hour: 'numeric',
  minute: '2-digit',
  hourCycle: 'h23',
});

export function clockText(time: number | Date): string {
  const date = time instanceof Date ? time : new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  let hour = '';
  let minute = '';
  for (const part of CLOCK_FORMAT.formatToParts(date)) {
    if (part.type === 'hour') hour = String(Number(part.value));
    else if (part.type === 'minute') minute = part.value.padStart(2, '0');
  }
  return `${hour}:${minute}`;
}
