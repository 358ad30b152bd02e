// Stands in for an installer: writes its arguments to the file named by LUMOR_TEST_INSTALLER_RECORD.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::FILE* record = std::fopen(std::getenv("LUMOR_TEST_INSTALLER_RECORD"), "w");
  if (!record) return 1;
  std::fputs("ran", record);
  for (int i = 1; i < argc; ++i) std::fprintf(record, " %s", argv[i]);
  std::fclose(record);
  return 0;
}
