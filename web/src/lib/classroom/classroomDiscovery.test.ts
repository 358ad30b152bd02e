import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  discoverRooms,
  discoveryHost,
  discoveryOutcome,
  isPrivateLanIp,
  mergeRooms,
  parseAnnouncement,
  roomTitle,
  validRoom,
  type Room,
} from './classroomDiscovery';

const announcement = (fields: Record<string, unknown> = {}) =>
  JSON.stringify({
    app: 'lumor',
    v: 1,
    name: '3.A',
    teacherNick: { adjective: 0, animal: 1 },
    port: 47800,
    code: 'R2M0-22G0',
    ...fields,
  });

const room = (fields: Partial<Room> = {}): Room => ({
  ip: '192.168.1.10',
  port: 47800,
  name: '3.A',
  teacherNick: null,
  code: 'R2M0-22G0',
  ...fields,
});

describe('parseAnnouncement', () => {
  test('reads the room from the datagram and the sender address', () => {
    expect(parseAnnouncement(announcement(), '192.168.1.10')).toStrictEqual({
      ip: '192.168.1.10',
      port: 47800,
      name: '3.A',
      teacherNick: { adjective: 0, animal: 1 },
      code: 'R2M0-22G0',
    });
  });

  test('extra keys are ignored and a missing nickname gives null', () => {
    const parsed = parseAnnouncement(announcement({ teacherNick: undefined, extra: [1, 2] }), '10.0.0.1');
    expect(parsed).toMatchObject({ ip: '10.0.0.1', teacherNick: null });
  });

  test('an indecent name stays as an empty name titled Učebňa', () => {
    const parsed = parseAnnouncement(announcement({ name: 'K.u.r.v.a' }), '192.168.1.10');
    expect(parsed?.name).toBe('');
    expect(roomTitle(parsed as Room).title).toBe('Učebňa');
  });

  test('a name with blanks around it comes back trimmed', () => {
    expect(parseAnnouncement(announcement({ name: '  Trieda 4  ' }), '192.168.1.10')?.name).toBe('Trieda 4');
  });

  test('the size limit counts UTF-8 bytes', () => {
    const padded = (bytes: number) => announcement({ pad: 'x'.repeat(bytes - announcement({ pad: '' }).length) });
    expect(parseAnnouncement(padded(512), '192.168.1.10')).not.toBeNull();
    expect(parseAnnouncement(padded(513), '192.168.1.10')).toBeNull();
    const wide = announcement({ pad: 'č'.repeat(250) });
    expect(wide.length).toBeLessThan(512);
    expect(parseAnnouncement(wide, '192.168.1.10')).toBeNull();
  });

  test.each([
    ['a JSON array', JSON.stringify(['lumor', 1, '3.A', null, 47800, 'R2M0-22G0'])],
    ['not JSON', '{"app":"lumor",'],
    ['JSON null', 'null'],
    ['a JSON text', '"lumor"'],
    ['app with a capital', announcement({ app: 'Lumor' })],
    ['version 2', announcement({ v: 2 })],
    ['version as text', announcement({ v: '1' })],
    ['port 47820', announcement({ port: 47820 })],
    ['port 47799', announcement({ port: 47799 })],
    ['port as text', announcement({ port: '47800' })],
    ['a name of 21 characters', announcement({ name: 'x'.repeat(21) })],
    ['a tab in the name', announcement({ name: '3.\tA' })],
    ['a line feed in the name', announcement({ name: '3.\nA' })],
    ['a name that is no text', announcement({ name: 3 })],
    ['a code in small letters', announcement({ code: 'r2m0-22g0' })],
    ['a code with O', announcement({ code: 'R2MO-22G0' })],
    ['a code with I', announcement({ code: 'R2MI-22G0' })],
    ['a code with U', announcement({ code: 'R2MU-22G0' })],
    ['a code without the dash', announcement({ code: 'R2M022G0' })],
    ['a nickname animal outside the list', announcement({ teacherNick: { adjective: 0, animal: 42 } })],
    ['a nickname animal of 256', announcement({ teacherNick: { adjective: 0, animal: 256 } })],
    ['a nickname as an array', announcement({ teacherNick: [0, 1] })],
  ])('%s gives null', (_, text) => {
    expect(parseAnnouncement(text, '192.168.1.10')).toBeNull();
  });

  test.each(['127.0.0.1', '169.254.1.2', '100.64.0.1', '172.32.0.1', '8.8.8.8', 'fe80::1'])(
    'a datagram from %s gives null',
    (ip) => {
      expect(parseAnnouncement(announcement(), ip)).toBeNull();
    },
  );
});

describe('validRoom', () => {
  test('keeps a nickname number only above 1 and drops unknown fields', () => {
    expect(validRoom({ ...room(), teacherNick: { adjective: 1, animal: 2, number: 3 }, extra: 1 })).toStrictEqual(
      room({ teacherNick: { adjective: 1, animal: 2, number: 3 } }),
    );
    expect(validRoom(room({ teacherNick: { adjective: 1, animal: 2, number: 1 } }))?.teacherNick).toStrictEqual({
      adjective: 1,
      animal: 2,
    });
  });

  test('a name of 20 four-byte characters stays whole', () => {
    const name = '🦊'.repeat(20);
    expect(validRoom(room({ name }))?.name).toBe(name);
    expect(validRoom(room({ name: name + '🦊' }))).toBeNull();
  });

  test.each([
    null,
    'room',
    42,
    [],
    { ...room(), ip: undefined },
    { ...room(), port: 47800.5 },
    { ...room(), code: undefined },
  ])('refuses %j', (value) => {
    expect(validRoom(value)).toBeNull();
  });
});

test.each([
  ['10.0.0.1', true],
  ['172.16.0.1', true],
  ['172.31.255.1', true],
  ['192.168.001.010', true],
  ['172.15.255.255', false],
  ['172.32.0.1', false],
  ['192.169.1.1', false],
  ['192.168.1.256', false],
  ['192.168.1', false],
  ['192.168.1.1.1', false],
  ['192.168.1.1234', false],
  [' 192.168.1.1', false],
  ['192.168.1.1 ', false],
  ['192.168.1.+1', false],
  ['192.168.1.١', false],
])('isPrivateLanIp(%j) is %s', (ip, expected) => {
  expect(isPrivateLanIp(ip)).toBe(expected);
});

describe('mergeRooms', () => {
  test('orders by name, then address by collation, then port', () => {
    const merged = mergeRooms([
      room({ name: 'B', ip: '192.168.1.1' }),
      room({ name: 'A', ip: '192.168.1.9' }),
      room({ name: 'A', ip: '192.168.1.10', port: 47801 }),
      room({ name: 'A', ip: '192.168.1.10', port: 47800 }),
    ]);
    expect(merged.map((r) => `${r.name} ${r.ip}:${r.port}`)).toEqual([
      'A 192.168.1.10:47800',
      'A 192.168.1.10:47801',
      'A 192.168.1.9:47800',
      'B 192.168.1.1:47800',
    ]);
  });

  test('sorts names the Slovak way, digit runs by value', () => {
    const names = ['Trieda 10', 'Chémia', 'Trieda 2', 'Hudba', 'Čítanie', 'Cvičenie', ''];
    const merged = mergeRooms(names.map((name, i) => room({ name, port: 47800 + i })));
    const sorted = ['', 'Cvičenie', 'Čítanie', 'Hudba', 'Chémia', 'Trieda 2', 'Trieda 10'];
    expect(merged.map((r) => r.name)).toEqual(sorted);
  });

  test('the latest announcement of a room wins; nulls are skipped', () => {
    const merged = mergeRooms([room({ name: 'staré' }), null, room({ name: 'nové' }), room({ port: 47801 })]);
    expect(merged.map((r) => `${r.name}:${r.port}`)).toEqual(['3.A:47801', 'nové:47800']);
  });

  test('keeps the first 50 rooms heard and still updates them', () => {
    const many = Array.from({ length: 51 }, (_, i) => room({ ip: `10.0.${i}.1`, name: `T${i}` }));
    const merged = mergeRooms([...many, room({ ip: '10.0.0.1', name: 'T0 nová' })]);
    expect(merged).toHaveLength(50);
    expect(merged.some((r) => r.ip === '10.0.50.1')).toBe(false);
    expect(merged.find((r) => r.ip === '10.0.0.1')?.name).toBe('T0 nová');
  });
});

describe('roomTitle and discoveryOutcome', () => {
  test('the title is the name, the teacher line the nickname with its emoji', () => {
    expect(roomTitle(room({ teacherNick: { adjective: 0, animal: 1, number: 2 } }))).toEqual({
      title: '3.A',
      teacher: '🦊 veselá líška 2',
    });
    expect(roomTitle(room({ name: '' }))).toEqual({ title: 'Učebňa', teacher: '' });
  });

  test('none, one or many rooms', () => {
    const rooms = [room(), room({ port: 47801 })];
    expect(discoveryOutcome([])).toEqual({ kind: 'none' });
    expect(discoveryOutcome([rooms[0]])).toEqual({ kind: 'one', room: rooms[0] });
    const many = discoveryOutcome(rooms);
    expect(many).toEqual({ kind: 'many', rooms });
    expect(many.kind === 'many' && many.rooms).not.toBe(rooms);
  });
});

describe('discoverRooms', () => {
  const scope = globalThis as Record<string, unknown>;
  const androidShell = (listen: unknown) => ({
    isNativePlatform: () => true,
    getPlatform: () => 'android',
    Plugins: { ClassroomDiscovery: { listen } },
  });
  afterEach(() => {
    delete scope.__LUMOR_HOST__;
    delete scope.LumorMobile;
  });

  test('a plain browser has no discovery and gets an empty list', async () => {
    expect(discoveryHost()).toBe('none');
    await expect(discoverRooms()).resolves.toEqual([]);
  });

  test('the desktop host is asked for 5 seconds and its list is checked again', async () => {
    const invoke = vi.fn().mockResolvedValue([
      room({ name: 'B' }),
      { ...room(), ip: '8.8.8.8' },
      'junk',
      room({ name: 'A', port: 47801 }),
    ]);
    scope.__LUMOR_HOST__ = { invoke, listen: vi.fn() };
    expect(discoveryHost()).toBe('desktop');
    const rooms = await discoverRooms();
    expect(invoke).toHaveBeenCalledWith('classroom_discover', { seconds: 5 });
    expect(rooms.map((r) => r.name)).toEqual(['A', 'B']);
  });

  test('a desktop answer that is no list counts as empty; a refusal reaches the caller', async () => {
    scope.__LUMOR_HOST__ = { invoke: vi.fn().mockResolvedValue({ rooms: [] }), listen: vi.fn() };
    await expect(discoverRooms()).resolves.toEqual([]);
    scope.__LUMOR_HOST__ = {
      invoke: vi.fn().mockRejectedValue('Hľadanie učebne zlyhalo: Address in use'),
      listen: vi.fn(),
    };
    await expect(discoverRooms()).rejects.toBe('Hľadanie učebne zlyhalo: Address in use');
  });

  test('on Android the plug-in listens and the page checks every packet', async () => {
    const listen = vi.fn().mockResolvedValue({
      packets: [
        { data: announcement({ name: 'Druhá' }), ip: '192.168.1.20' },
        { data: announcement({ name: 'Prvá' }), ip: '192.168.1.10' },
        { data: announcement(), ip: '127.0.0.1' },
        { data: 42, ip: '192.168.1.30' },
        { data: announcement(), ip: null },
        null,
      ],
    });
    scope.LumorMobile = androidShell(listen);
    expect(discoveryHost()).toBe('android');
    const rooms = await discoverRooms(3);
    expect(listen).toHaveBeenCalledWith({ ms: 3000 });
    expect(rooms.map((r) => `${r.name} ${r.ip}`)).toEqual(['Druhá 192.168.1.20', 'Prvá 192.168.1.10']);
  });

  test.each([{}, null, { packets: 'x' }])('an Android answer %j counts as no packets', async (answer) => {
    const listen = vi.fn().mockResolvedValue(answer);
    scope.LumorMobile = androidShell(listen);
    await expect(discoverRooms()).resolves.toEqual([]);
  });

  test('another mobile platform has no discovery path', () => {
    scope.LumorMobile = { isNativePlatform: () => true, getPlatform: () => 'ios', Plugins: {} };
    expect(discoveryHost()).toBe('none');
  });
});
