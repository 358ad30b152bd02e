// Finding the rooms that teachers announce on the local network, on whichever host the page has.

import { containsProfanity } from '../app/profanity';
import { cleanNickname, nicknameEmoji, nicknameText, type Nickname } from '../app/nicknames';
import { isDesktopHost } from '../platform/hostBridge';
import { mobileBridge, mobilePlugin } from '../platform/mobileBridge';
import { cleanRoomName, trimWhiteSpace } from './announce';
import { isRoomCode } from './roomCode';

export interface Room {
  ip: string;
  port: number;
  name: string;
  teacherNick: Nickname | null;
  code: string;
}

export type DiscoveryOutcome = { kind: 'none' } | { kind: 'one'; room: Room } | { kind: 'many'; rooms: Room[] };

export interface RoomTitle {
  title: string;
  teacher: string;
}

export type DiscoveryHost = 'desktop' | 'android' | 'none';

export interface MobilePacket {
  data: string;
  ip: string;
}

interface ClassroomDiscoveryPlugin {
  listen(options: { ms: number }): Promise<{ packets?: unknown } | null | undefined>;
}

export const NO_ROOM_FOUND_TEXT =
  'Učebňu sa nepodarilo nájsť – napíšte kód triedy, ktorý ste dostali v škole.';
export const BROWSER_DISCOVERY_NOTE =
  'Pre dospelých: do učebne v sieti (bez internetu) sa dá pripojiť len z aplikácie Lumor pre Windows alebo Android, ' +
  'v prehliadači nie.';

const MAX_ROOMS = 50;
const MAX_DATAGRAM_BYTES = 512;
const MAX_NAME_LENGTH = 20;
const FIRST_ROOM_PORT = 47800;
const ROOM_PORT_COUNT = 20;
const DEFAULT_SECONDS = 5;
const UNNAMED_ROOM_TITLE = 'Učebňa';

const nameCollator = new Intl.Collator('sk', { numeric: true });

export function discoveryHost(): DiscoveryHost {
  if (isDesktopHost()) return 'desktop';
  return mobileBridge()?.getPlatform?.() === 'android' ? 'android' : 'none';
}

export async function discoverRooms(seconds: number = DEFAULT_SECONDS): Promise<Room[]> {
  switch (discoveryHost()) {
    case 'desktop': {
      const { invoke } = await import('../platform/bridgeApi');
      const found = await invoke('classroom_discover', { seconds });
      return mergeRooms(Array.isArray(found) ? found.map(validRoom) : []);
    }
    case 'android': {
      const plugin = mobilePlugin<ClassroomDiscoveryPlugin>('ClassroomDiscovery');
      if (!plugin) throw new Error('ClassroomDiscovery plug-in is missing');
      const heard = await plugin.listen({ ms: seconds * 1000 });
      const packets: unknown[] = Array.isArray(heard?.packets) ? heard.packets : [];
      return mergeRooms(
        packets.map((packet) => (isMobilePacket(packet) ? parseAnnouncement(packet.data, packet.ip) : null)),
      );
    }
    case 'none':
      return [];
  }
}

function isMobilePacket(value: unknown): value is MobilePacket {
  if (typeof value !== 'object' || value === null) return false;
  const { data, ip } = value as Record<string, unknown>;
  return typeof data === 'string' && typeof ip === 'string';
}

export function parseAnnouncement(text: string, ip: string): Room | null {
  if (typeof text !== 'string' || new TextEncoder().encode(text).length > MAX_DATAGRAM_BYTES) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const { app, v, port, name, teacherNick, code } = parsed as Record<string, unknown>;
  if (app !== 'lumor' || v !== 1) return null;
  return validRoom({ ip, port, name, teacherNick, code });
}

export function isPrivateLanIp(text: string): boolean {
  const match = typeof text === 'string' ? /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text) : null;
  if (!match) return false;
  const [first, second, ...rest] = match.slice(1).map(Number);
  if ([first, second, ...rest].some((octet) => octet > 255)) return false;
  return first === 10 || (first === 172 && second >= 16 && second <= 31) || (first === 192 && second === 168);
}

function isRoomPort(port: unknown): port is number {
  if (!Number.isInteger(port)) return false;
  return (port as number) >= FIRST_ROOM_PORT && (port as number) < FIRST_ROOM_PORT + ROOM_PORT_COUNT;
}

function isRoomName(name: unknown): name is string {
  return (
    typeof name === 'string' &&
    Array.from(name).length <= MAX_NAME_LENGTH &&
    cleanRoomName(name) === trimWhiteSpace(name)
  );
}

export function validRoom(value: unknown): Room | null {
  if (typeof value !== 'object' || value === null) return null;
  const { ip, port, name, teacherNick, code } = value as Record<string, unknown>;
  if (typeof ip !== 'string' || !isPrivateLanIp(ip)) return null;
  if (!isRoomPort(port) || !isRoomName(name) || !isRoomCode(code)) return null;
  const hasNick = teacherNick !== undefined && teacherNick !== null;
  const nick = hasNick ? cleanNickname(teacherNick) : null;
  if (hasNick && !nick) return null;
  const trimmed = trimWhiteSpace(name);
  return { ip, port, name: containsProfanity(trimmed) ? '' : trimmed, teacherNick: nick, code };
}

function compareRooms(a: Room, b: Room): number {
  return nameCollator.compare(a.name, b.name) || a.ip.localeCompare(b.ip) || a.port - b.port;
}

export function mergeRooms(rooms: readonly (Room | null)[]): Room[] {
  const held = new Map<string, Room>();
  for (const room of rooms) {
    if (!room) continue;
    const key = `${room.ip}:${room.port}`;
    if (held.size >= MAX_ROOMS && !held.has(key)) continue;
    held.set(key, room);
  }
  return [...held.values()].sort(compareRooms);
}

export function roomTitle(room: Room): RoomTitle {
  return {
    title: room.name || UNNAMED_ROOM_TITLE,
    teacher: room.teacherNick ? `${nicknameEmoji(room.teacherNick)} ${nicknameText(room.teacherNick)}` : '',
  };
}

export function discoveryOutcome(rooms: readonly Room[]): DiscoveryOutcome {
  if (rooms.length === 0) return { kind: 'none' };
  if (rooms.length === 1) return { kind: 'one', room: rooms[0] };
  return { kind: 'many', rooms: [...rooms] };
}
