#pragma once
// Whether this process may create files in a folder, found out by trying.
#include <filesystem>
#include <string>

namespace lumor {

// ".lumor-zapis-" followed by this process's id.
std::string write_probe_name();

// Creates the probe file in `folder` as a new file (failing when one of that name exists),
// then deletes it again; true when it was created. A failed deletion is ignored.
bool write_probe(const std::filesystem::path& folder);

}  // namespace lumor
