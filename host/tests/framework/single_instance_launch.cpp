// One launch of a program with the single-instance plugin, on the headless backend. The running
// instance prints "running", then one line "handover <arguments>" for every later launch, and ends
// when its standard input closes. A later launch hands over and exits inside the build.
#include <cstdio>
#include <string>
#include <thread>

#include "framework/builder.hpp"
#include "framework/plugins/single_instance.hpp"
#include "framework/testing/testing_backend.hpp"

int main() {
  namespace fw = lumor::fw;
  fw::Builder builder;
  builder.plugin(std::make_unique<fw::SingleInstancePlugin>(
      [](const fw::AppHandle&, std::vector<std::string> args, std::string) {
        std::string line = "handover";
        for (std::size_t i = 1; i < args.size(); ++i) line += " " + args[i];
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      }));
  fw::Context context;
  context.config.identity.identifier = "example.lumor.launch";
  auto app = builder.build(std::move(context), std::make_unique<fw::testing::TestingBackend>());
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().c_str());
    return 2;
  }
  std::printf("running\n");
  std::fflush(stdout);
  std::thread([handle = app.value().handle()] {
    while (std::fgetc(stdin) != EOF) {
    }
    handle.exit(0);
  }).detach();
  app.value().run();
}
