// Nicknames a child (or a teacher in a live lesson) is shown under: an adjective and an animal
// picked by index, plus an optional number that tells apart pupils with the same two words.

export interface NickAdjective {
  readonly masculine: string;
  readonly feminine: string;
}

export interface NickAnimal {
  readonly name: string;
  readonly feminine: boolean;
  readonly emoji: string;
}

export interface Nickname {
  adjective: number;
  animal: number;
  number?: number | null;
}

const adjective = (masculine: string, feminine: string): NickAdjective => ({ masculine, feminine });
const animal = (name: string, feminine: boolean, emoji: string): NickAnimal => ({ name, feminine, emoji });

// Stored nicknames are indices: only ever append to these lists, never reorder or remove.
export const NICK_ADJECTIVES: readonly NickAdjective[] = [
  adjective('veselý', 'veselá'),
  adjective('múdry', 'múdra'),
  adjective('rýchly', 'rýchla'),
  adjective('odvážny', 'odvážna'),
  adjective('usmiaty', 'usmiata'),
  adjective('šikovný', 'šikovná'),
  adjective('zvedavý', 'zvedavá'),
  adjective('silný', 'silná'),
  adjective('tichý', 'tichá'),
  adjective('hravý', 'hravá'),
  adjective('dobrý', 'dobrá'),
  adjective('milý', 'milá'),
  adjective('statočný', 'statočná'),
  adjective('bystrý', 'bystrá'),
  adjective('pokojný', 'pokojná'),
  adjective('slnečný', 'slnečná'),
  adjective('farebný', 'farebná'),
  adjective('zlatý', 'zlatá'),
  adjective('strieborný', 'strieborná'),
  adjective('modrý', 'modrá'),
  adjective('zelený', 'zelená'),
  adjective('červený', 'červená'),
  adjective('fialový', 'fialová'),
  adjective('oranžový', 'oranžová'),
  adjective('hviezdny', 'hviezdna'),
  adjective('čarovný', 'čarovná'),
  adjective('nebojácny', 'nebojácna'),
  adjective('skákavý', 'skákavá'),
  adjective('spevavý', 'spevavá'),
  adjective('láskavý', 'láskavá'),
  adjective('vtipný', 'vtipná'),
  adjective('šťastný', 'šťastná'),
  adjective('usilovný', 'usilovná'),
  adjective('nadšený', 'nadšená'),
  adjective('jemný', 'jemná'),
  adjective('priateľský', 'priateľská'),
];

export const NICK_ANIMALS: readonly NickAnimal[] = [
  animal('medveď', false, '🐻'),
  animal('líška', true, '🦊'),
  animal('zajac', false, '🐰'),
  animal('ježko', false, '🦔'),
  animal('sova', true, '🦉'),
  animal('veverička', true, '🐿️'),
  animal('jeleň', false, '🦌'),
  animal('vlk', false, '🐺'),
  animal('mačka', true, '🐱'),
  animal('psík', false, '🐶'),
  animal('lev', false, '🦁'),
  animal('tiger', false, '🐯'),
  animal('slon', false, '🐘'),
  animal('žirafa', true, '🦒'),
  animal('zebra', true, '🦓'),
  animal('opica', true, '🐵'),
  animal('panda', true, '🐼'),
  animal('koala', true, '🐨'),
  animal('klokan', false, '🦘'),
  animal('tučniak', false, '🐧'),
  animal('delfín', false, '🐬'),
  animal('veľryba', true, '🐳'),
  animal('korytnačka', true, '🐢'),
  animal('žaba', true, '🐸'),
  animal('kohút', false, '🐓'),
  animal('kačka', true, '🦆'),
  animal('labuť', true, '🦢'),
  animal('papagáj', false, '🦜'),
  animal('orol', false, '🦅'),
  animal('včela', true, '🐝'),
  animal('lienka', true, '🐞'),
  animal('motýľ', false, '🦋'),
  animal('slimák', false, '🐌'),
  animal('chobotnica', true, '🐙'),
  animal('rybka', true, '🐟'),
  animal('koník', false, '🐴'),
  animal('ovečka', true, '🐑'),
  animal('myška', true, '🐭'),
  animal('jednorožec', false, '🦄'),
  animal('drak', false, '🐉'),
  animal('plameniak', false, '🦩'),
  animal('škrečok', false, '🐹'),
];

const DEFAULT_EMOJI = '🐶';
const UNKNOWN_NICKNAME = 'neznáma prezývka';
const MAX_NUMBER = 999;

function isIndexInto(value: unknown, list: readonly unknown[]): value is number {
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) < list.length;
}

export function isNickname(value: unknown): value is Nickname {
  if (typeof value !== 'object' || value === null) return false;
  const { adjective, animal, number } = value as Record<string, unknown>;
  if (!isIndexInto(adjective, NICK_ADJECTIVES) || !isIndexInto(animal, NICK_ANIMALS)) return false;
  return (
    number === undefined ||
    number === null ||
    (Number.isInteger(number) && (number as number) >= 1 && (number as number) <= MAX_NUMBER)
  );
}

/** A fresh nickname holding only its own fields; the number only when it tells pupils apart. */
export function cleanNickname(value: unknown): Nickname | null {
  if (!isNickname(value)) return null;
  const clean: Nickname = { adjective: value.adjective, animal: value.animal };
  if (typeof value.number === 'number' && value.number > 1) clean.number = value.number;
  return clean;
}

export function nicknameEmoji(nick: Nickname): string {
  return NICK_ANIMALS[nick.animal]?.emoji ?? DEFAULT_EMOJI;
}

export function nicknameText(nick: Nickname): string {
  const adjectiveForms = NICK_ADJECTIVES[nick.adjective];
  const animalEntry = NICK_ANIMALS[nick.animal];
  if (!adjectiveForms || !animalEntry) throw new Error('Neplatná prezývka');
  const words = `${animalEntry.feminine ? adjectiveForms.feminine : adjectiveForms.masculine} ${animalEntry.name}`;
  const { number } = nick;
  return typeof number === 'number' && Number.isInteger(number) && number > 1 ? `${words} ${number}` : words;
}

/** The nickname's words, or a stand-in for one whose words this version's lists do not hold. */
export function nicknameLabel(nick: Nickname): string {
  return isNickname(nick) ? nicknameText(nick) : UNKNOWN_NICKNAME;
}
