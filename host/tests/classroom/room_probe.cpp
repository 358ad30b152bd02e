// A room in a process of its own, for clients written in other languages. Commands arrive on
// standard input as JSON lines ({"cmd":"start"}, {"cmd":"send","to":…,"data":…}, {"cmd":"stop"});
// their answers and every event leave on standard output as JSON lines.
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "classroom/classroom_host.hpp"

using namespace lumor;
using namespace lumor::classroom;

int main() {
  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { io.run(); });

  std::mutex output;
  auto print = [&](const Json& line) {
    std::lock_guard lock(output);
    std::cout << compact(line) << std::endl;
  };
  const EventSink sink = [&](std::string_view name, Json payload) {
    Json line = Json::object();
    line["event"] = std::string(name);
    line["payload"] = std::move(payload);
    print(line);
  };

  {
    ClassroomHost host;
    std::string text;
    while (std::getline(std::cin, text)) {
      const auto command = Json::parse(text, nullptr, false);
      if (!command.is_object()) continue;
      const auto name = command.value("cmd", "");
      Json answer = Json::object();
      if (name == "start") {
        auto address = classroom_start(host, io, sink);
        if (address.ok()) answer["start"] = address.value();
        else answer["error"] = address.error();
      } else if (name == "stop") {
        answer["stop"] = classroom_stop(host);
      } else if (name == "send") {
        std::optional<std::string> to;
        if (command.contains("to") && command["to"].is_string()) to = command["to"].get<std::string>();
        answer["sent"] = classroom_send(host, to, command.value("data", ""));
      } else {
        continue;
      }
      print(answer);
    }
    (void)classroom_stop(host);
  }
  work.reset();
  io.stop();
  for (auto& thread : threads) thread.join();
}
