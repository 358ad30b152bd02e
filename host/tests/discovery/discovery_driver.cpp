// A teacher's or a pupil's host in one process, for the two-namespace end-to-end script:
//   discovery_driver announce NAME CODE SECONDS [ADJECTIVE ANIMAL]  starts a room, announces it,
//     prints "ready PORT", keeps announcing for SECONDS, then stops;
//   discovery_driver discover SECONDS  prints the rooms heard as JSON, or the error (exit 1).
#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "classroom/classroom_host.hpp"
#include "discovery/classroom_announce.hpp"
#include "discovery/classroom_discover.hpp"

namespace {

using namespace lumor;

int announce(int argc, char** argv) {
  boost::asio::io_context io;
  auto work = boost::asio::make_work_guard(io);
  std::thread runner([&io] { io.run(); });
  int status = 0;
  {
    classroom::ClassroomHost host;
    auto started = classroom::classroom_start(host, io, [](std::string_view, Json) {});
    discovery::AnnounceInfo info{argv[2], std::nullopt, argv[3]};
    if (argc == 7) {
      info.teacher_nick = discovery::TeacherNick{static_cast<std::uint16_t>(std::stoi(argv[5])),
                                                 static_cast<std::uint16_t>(std::stoi(argv[6]))};
    }
    auto announced = started ? discovery::classroom_announce(host, io, info) : fw::Result<Json>(fw::Error{started.error()});
    if (announced) {
      std::cout << "ready " << started.value()["port"] << std::endl;
      std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[4])));
    } else {
      std::cout << announced.error() << std::endl;
      status = 1;
    }
    classroom::classroom_stop(host);
  }
  work.reset();
  runner.join();
  return status;
}

int discover(char** argv) {
  boost::asio::io_context io;
  std::promise<fw::Result<Json>> answer;
  discovery::classroom_discover(io, std::stoull(argv[2]),
                                [&answer](fw::Result<Json> rooms) { answer.set_value(std::move(rooms)); });
  io.run();
  const auto rooms = answer.get_future().get();
  std::cout << (rooms ? compact(rooms.value()) : rooms.error()) << std::endl;
  return rooms ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "announce" && (argc == 5 || argc == 7)) return announce(argc, argv);
  if (mode == "discover" && argc == 3) return discover(argv);
  std::cerr << "usage: discovery_driver announce NAME CODE SECONDS [ADJECTIVE ANIMAL] | discover SECONDS\n";
  return 2;
}
