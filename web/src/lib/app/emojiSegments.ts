export interface TextSegment {
  text: string;
  emoji: boolean;
}

const PICTOGRAPHIC = /\p{Extended_Pictographic}|\p{Regional_Indicator}/u;
// Made at first use, off the page's first script.
let graphemes: Intl.Segmenter | undefined;

/** The text cut into runs of plain text and single emoji (whole grapheme clusters). */
export function emojiSegments(text: string): TextSegment[] {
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
