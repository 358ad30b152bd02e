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

// Lumor's dates are read in the Slovak zone, whatever the machine is set to. Made at first use:
// building a date format costs the page's start tens of milliseconds.
let clockFormat: Intl.DateTimeFormat | undefined;

export function clockText(time: number | Date): string {
  const date = time instanceof Date ? time : new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  let hour = '';
  let minute = '';
  clockFormat ??= new Intl.DateTimeFormat('sk', {
    timeZone: 'Europe/Bratislava',
    hour: 'numeric',
    minute: '2-digit',
    hourCycle: 'h23',
  });
  for (const part of clockFormat.formatToParts(date)) {
    if (part.type === 'hour') hour = String(Number(part.value));
    else if (part.type === 'minute') minute = part.value.padStart(2, '0');
  }
  return `${hour}:${minute}`;
}
