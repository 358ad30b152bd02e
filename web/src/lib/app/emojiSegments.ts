export interface TextSegment {
  text: string;
  emoji: boolean;
}

const PICTOGRAPHIC = /\p{Extended_Pictographic}|\p{Regional_Indicator}/u;
// Made at first use, off the page's first script.
let graphemes: Intl.Segmenter | undefined;

/** The text cut into runs of plain text and single emoji (whole grapheme clusters). */
export function emojiSegments(text: string): TextSegment[] {
  // Exact short cuts that spare the segmenter, costly to make, for what the first screen shows:
  // text without emoji is one plain run, and a single code point is a single grapheme.
  if (!PICTOGRAPHIC.test(text)) return text ? [{ text, emoji: false }] : [];
  if ([...text].length === 1) return [{ text, emoji: true }];
  const out: TextSegment[] = [];
  graphemes ??= new Intl.Segmenter('sk', { granularity: 'grapheme' });
  for (const { segment } of graphemes.segment(text)) {
    const emoji = PICTOGRAPHIC.test(segment);
    const last = out[out.length - 1];
    if (!emoji && last && !last.emoji) last.text += segment;
    else out.push({ text: segment, emoji });
  }
  return out;
}
