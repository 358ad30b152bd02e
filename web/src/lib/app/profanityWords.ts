// Decency list for names and messages that other children see. Every entry is written in the
// normalised form the matcher compares against: lower case, no diacritics, no doubled letters
// ("ashol", not "asshole"), so an entry that could never match fails the tests.

export interface DecencyList {
  /** Counted when a word begins with them. */
  readonly stems: readonly string[];
  /** Counted wherever they stand inside a word (prefixed and compound forms). */
  readonly anywhere: readonly string[];
  /** A word that begins with one of these never counts (ordinary words and names). */
  readonly allow: readonly string[];
}

export const DECENCY_LIST: DecencyList = {
  stems: [
    'pica', 'pici', 'pico', 'picu', 'kund', 'chuj', 'mrd', 'prdel', 'hovn', 'srat', 'sere',
    'zasran', 'posran', 'vysran', 'debil', 'kreten', 'buzerant', 'cigos', 'negr', 'niger', 'niga',
    'bitch', 'cunt', 'dick', 'ashol', 'whore', 'slut', 'porn', 'penis', 'vagin', 'sex', 'nazi',
    'hitler',
  ],
  anywhere: ['kurv', 'kokot', 'jeban', 'jebat', 'jebn', 'zmrd', 'sracka', 'fuck', 'shit'],
  allow: ['picas', 'kunder', 'hovnival', 'sexta', 'sextet', 'nigeri', 'dicken', 'shitak'],
};
