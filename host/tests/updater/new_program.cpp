// The update that the install test puts in place: it records that it ran, and with what.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  std::ofstream marker(std::getenv("LUMOR_PROBE_MARKER"));
  marker << "new program";
  for (int i = 1; i < argc; ++i) marker << " " << argv[i];
  return 0;
}
