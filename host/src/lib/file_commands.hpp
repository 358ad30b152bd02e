#pragma once
// Bodies of the file commands: the page's backups and exported documents through file dialogs.
#include <array>
#include <cstddef>
#include <string_view>

#include "framework/invoke.hpp"

namespace lumor {

// The largest backup read and the largest document written.
inline constexpr std::size_t MAX_FILE_BYTES = 67'108'864;
// The only document kinds, which are also their extensions.
inline constexpr std::array<std::string_view, 5> SAVE_EXTENSIONS{"pdf", "csv", "json", "docx", "xlsx"};

// Tasks: each waits for its dialog on the worker thread that runs it.
void backup_save_file(fw::Invoke& call);
void backup_open_file(fw::Invoke& call);
void file_save_binary(fw::Invoke& call);

}  // namespace lumor
