// The pupil's side without sockets: which datagrams make a room, and how the rooms are listed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "discovery/classroom_discover.hpp"
#include "discovery/private_ipv4.hpp"
#include "discovery/room.hpp"

namespace lumor::discovery {
namespace {

constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

const std::uint32_t TEACHER = ip(192, 168, 1, 10);
const std::string VALID = R"({"app":"lumor","v":1,"name":"3.B","teacherNick":{"adjective":3,"animal":41},"port":47803,"code":"R2M0-22G0"})";

// The value is JSON text, so the caller decides the type: 2 sets a number, while a string has to
// bring its own quotes.
std::string with(const std::string& field, const std::string& value) {
  Json announcement = Json::parse(VALID);
  announcement[field] = Json::parse(value);
  return compact(announcement);
}

// The size must not be below the datagram's length; the unsigned subtraction would wrap and append
// would throw.
std::string padded_to(std::string datagram, std::size_t size) {
  datagram.append(size - datagram.size(), ' ');
  return datagram;
}

TEST(RoomFromDatagram, BuildsTheRoomFromTheSenderAndTheAnnouncementUnchanged) {
  auto room = room_from_datagram(VALID, TEACHER);
  ASSERT_TRUE(room);
  EXPECT_EQ(compact(rooms_json({*room})),
            R"([{"ip":"192.168.1.10","port":47803,"name":"3.B","teacherNick":{"adjective":3,"animal":41},"code":"R2M0-22G0"}])");
  // Key order is free and the unknown key x is ignored. The blanks around the name stay, since the
  // receiving side checks a name but does not trim it. A missing nick is listed as null.
  auto bare = room_from_datagram(R"({"code":"R2M0-22G0","port":47800,"name":" a ","v":1,"app":"lumor","x":[1]})", TEACHER);
  ASSERT_TRUE(bare);
  EXPECT_EQ(compact(rooms_json({*bare})),
            R"([{"ip":"192.168.1.10","port":47800,"name":" a ","teacherNick":null,"code":"R2M0-22G0"}])");
  EXPECT_TRUE(room_from_datagram(R"(["lumor",1,"3.B",[3,41],47803,"R2M0-22G0"])", TEACHER)) << "array form";
  EXPECT_TRUE(room_from_datagram(R"(["lumor",1,"3.B",null,47803,"R2M0-22G0"])", TEACHER));
  EXPECT_TRUE(room_from_datagram(with("teacherNick", "null"), TEACHER));
  EXPECT_TRUE(room_from_datagram(with("name", R"("")"), TEACHER));
  EXPECT_TRUE(room_from_datagram(with("name", R"("abcdefghijklmnopqrst")"), TEACHER));
}

TEST(RoomFromDatagram, ReadsUpTo512BytesOnly) {
  // The padding is valid JSON white space, so both datagrams hold the same announcement and the
  // one byte of length decides.
  EXPECT_TRUE(room_from_datagram(padded_to(VALID, 512), TEACHER));
  EXPECT_FALSE(room_from_datagram(padded_to(VALID, 513), TEACHER));
}

TEST(RoomFromDatagram, TakesPrivateIpv4SendersOnly) {
  const std::pair<std::uint32_t, bool> senders[] = {
      {ip(127, 0, 0, 1), false},   {ip(169, 254, 1, 2), false},    {ip(100, 64, 0, 1), false},
      {ip(172, 31, 255, 1), true}, {ip(172, 32, 0, 1), false},     {ip(172, 15, 255, 255), false},
      {ip(172, 16, 0, 0), true},   {ip(10, 255, 255, 255), true},  {ip(192, 169, 0, 1), false},
      {ip(8, 8, 8, 8), false},     {ip(192, 168, 255, 255), true},
  };
  for (const auto& [sender, passes] : senders) {
    EXPECT_EQ(room_from_datagram(VALID, sender).has_value(), passes) << std::hex << sender;
  }
}

// Some rows are close misses: 1.0 equals 1 as a number but is refused as a version, the name of 21
// letters is one over the limit, and the array of five elements lacks the slot that a null nick
// would fill. Rows with a repeated key are written out in full, because a Json object cannot hold
// the same key twice.
TEST(RoomFromDatagram, DropsEveryAnnouncementThatFailsACheck) {
  // The rows with a zero byte build it as std::string(1, '\0'), since a plain literal would end
  // there. They show that the whole datagram is read by its length: stopping at the first zero
  // byte would find a valid announcement and hide what follows.
  const std::string dropped[] = {
      "not json",
      R"([])",
      R"(null)",
      VALID + "x",
      VALID + VALID,
      VALID + std::string(1, '\0') + "junk",
      VALID + std::string(1, '\0'),
      "\xEF\xBB\xBF" + VALID,
      R"({"app":"lumor","v":1,"app":"lumor","name":"3.B","port":47803,"code":"R2M0-22G0"})",
      R"(["lumor",1,"3.B",47803,"R2M0-22G0"])",
      with("app", R"("Lumor")"),
      with("app", R"("lumor ")"),
      with("v", "2"),
      with("v", "1.0"),
      with("v", R"("1")"),
      with("port", "47820"),
      with("port", "47799"),
      with("port", "70000"),
      with("port", "47803.5"),
      with("name", R"("abcdefghijklmnopqrstu")"),
      with("name", R"("3.\tB")"),
      with("name", R"("3.\nB")"),
      with("name", R"("3.\u0085B")"),
      with("name", "7"),
      with("code", R"("r2m0-22g0")"),
      with("code", R"("R2M0-22GI")"),
      with("code", R"("R2M0-22GO")"),
      with("code", R"("R2M0-22GU")"),
      with("code", R"("R2M022G0")"),
      with("teacherNick", R"({"adjective":3,"animal":256})"),
      with("teacherNick", R"({"adjective":256,"animal":3})"),
      with("teacherNick", R"({"adjective":3,"animal":70000})"),
      with("teacherNick", R"({"adjective":3})"),
      R"({"app":"lumor","v":1,"name":"3.B","teacherNick":{"adjective":3,"animal":4,"animal":4},"port":47803,"code":"R2M0-22G0"})",
      with("teacherNick", R"("fox")"),
  };
  for (const auto& datagram : dropped) EXPECT_FALSE(room_from_datagram(datagram, TEACHER)) << datagram;
  // with() can only set a field, so leaving one out takes a copy of its own.
  Json without_code = Json::parse(VALID);
  without_code.erase("code");
  EXPECT_FALSE(room_from_datagram(compact(without_code), TEACHER));
}

std::vector<std::string> listed(const std::vector<Room>& rooms) {
  std::vector<std::string> keys;
  for (const auto& r : rooms) keys.push_back(r.name + "@" + r.ip + ":" + std::to_string(r.port));
  return keys;
}

// Builds the room through room_from_datagram, so it has passed the same checks as a received one.
// Name, port and sender have to be acceptable, because the result is read even after the EXPECT
// has failed.
Room heard(const std::string& name, std::uint32_t sender, std::uint16_t port = 47800) {
  Json announcement = Json::parse(VALID);
  announcement["name"] = name;
  announcement["port"] = port;
  auto room = room_from_datagram(compact(announcement), sender);
  EXPECT_TRUE(room);
  return *room;
}

TEST(RoomList, SortsByNameThenIpBytewiseThenPort) {
  RoomList rooms;
  rooms.add(heard("B", ip(192, 168, 1, 10), 47802));
  rooms.add(heard("A", ip(192, 168, 1, 9)));
  rooms.add(heard("A", ip(192, 168, 1, 10)));
  rooms.add(heard("A", ip(192, 168, 1, 10), 47801));
  rooms.add(heard("Ábel", ip(10, 0, 0, 1)));
  rooms.add(heard("Z", ip(10, 0, 0, 1), 47801));
  EXPECT_EQ(listed(rooms.sorted()),
            (std::vector<std::string>{"A@192.168.1.10:47800", "A@192.168.1.10:47801", "A@192.168.1.9:47800",
                                      "B@192.168.1.10:47802", "Z@10.0.0.1:47801", "Ábel@10.0.0.1:47800"}));
}

TEST(RoomList, KeepsTheFirstFiftyKeysEachWithItsLatestAnnouncement) {
  RoomList rooms;
  for (unsigned i = 0; i < 51; ++i) rooms.add(heard("r", ip(10, 0, 0, 1 + i)));
  // A known address and port is updated even when the list is full. The name is not part of the
  // key, so five new names still make one entry, and "latest 4" remains.
  for (int repeat = 0; repeat < 5; ++repeat) rooms.add(heard("latest " + std::to_string(repeat), ip(10, 0, 0, 1)));
  // A newcomer to a full list does not push out an older entry, however often it announces.
  rooms.add(heard("still out", ip(10, 0, 0, 51)));
  const auto list = rooms.sorted();
  ASSERT_EQ(list.size(), MAX_ROOMS);
  for (const auto& r : list) EXPECT_NE(r.ip, "10.0.0.51");
  EXPECT_EQ(listed(list).front(), "latest 4@10.0.0.1:47800");
}

TEST(ListeningTime, DefaultsToFourAndIsClampedToOneToTen) {
  using std::chrono::seconds;
  EXPECT_EQ(listening_time(std::nullopt), seconds(4));
  EXPECT_EQ(listening_time(0), seconds(1));
  EXPECT_EQ(listening_time(5), seconds(5));
  EXPECT_EQ(listening_time(10), seconds(10));
  EXPECT_EQ(listening_time(60), seconds(10));
  // Turned into signed seconds before the clamp, this value would become -1 and give one second
  // instead of ten.
  EXPECT_EQ(listening_time(UINT64_MAX), seconds(10));
}

TEST(PrivateIpv4Addresses, KeepPrivateIpv4OnlyAscendingWithoutDuplicates) {
  // The octets are copied in network order, first octet at the lowest address, whatever the
  // machine's byte order. private_ipv4_among has to turn them into the numeric form that ip()
  // gives.
  auto v4 = [](unsigned a, unsigned b, unsigned c, unsigned d) {
    const unsigned char octets[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                     static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
    platform::AdapterAddress address{.ipv4 = true};
    std::memcpy(&address.ipv4_address, octets, 4);
    return address;
  };
  const std::vector<platform::AdapterAddress> listing = {
      v4(192, 168, 1, 10), v4(127, 0, 0, 1), {.ipv4 = false}, v4(10, 0, 0, 2), v4(169, 254, 3, 4),
      v4(192, 168, 1, 10), v4(8, 8, 8, 8),   v4(172, 16, 0, 1), v4(172, 32, 0, 1), v4(100, 64, 0, 1)};
  EXPECT_EQ(private_ipv4_among(listing),
            (std::vector<std::uint32_t>{ip(10, 0, 0, 2), ip(172, 16, 0, 1), ip(192, 168, 1, 10)}));
  EXPECT_TRUE(private_ipv4_among({v4(127, 0, 0, 1), {.ipv4 = false}, v4(1, 2, 3, 4)}).empty());
}

}  // namespace
}  // namespace lumor::discovery
