/*
 * Saves and opens files for the page through native dialogs. The page supplies contents and at
 * most a proposed name; the folder and the final name come from the user's choice in the dialog.
 * Both save commands check their arguments, then share save_through_dialog, which answers the
 * call. Opening checks the size before and after the read and then the encoding, so that the page
 * receives only UTF-8 text of limited size. A body returns without an answer of its own only when
 * an argument helper has already given one.
 */
#include "lib/file_commands.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "framework/args.hpp"
#include "framework/plugins/dialog.hpp"
#include "lib/file_name_filter.hpp"
#include "lib/unicode_text.hpp"

namespace lumor {
namespace {

constexpr std::string_view backup_fallback_name = "lumor-zaloha.json";
const fw::FileFilter backup_filter{"Záloha Lumora", {"json"}};

// A byte array of the page: every element an integer from 0 to 255, or the whole value is refused.
struct ByteArray {
  // Wrapped in a type of its own so that the from_json below is used. The library's conversion to
  // a plain byte vector casts without a range check, and 300 would silently become 44.
  std::vector<std::uint8_t> bytes;
};

void from_json(const Json& json, ByteArray& out) {
  if (!json.is_array()) {
    throw Json::type_error::create(302, "type must be array, but is " + std::string(json.type_name()), &json);
  }
  out.bytes.clear();
  out.bytes.reserve(json.size());
  for (const auto& element : json) {
    // Unsigned values are compared as 64-bit unsigned first. The second test is for values stored
    // as signed; a huge unsigned number that reaches it turns negative and is refused there too.
    // So 0 and 255 pass, while 256, -1 and 1.0 do not.
    const bool in_range =
        (element.is_number_unsigned() && element.get<std::uint64_t>() <= 255) ||
        (element.is_number_integer() && element.get<std::int64_t>() >= 0 && element.get<std::int64_t>() <= 255);
    if (!in_range) {
      throw Json::type_error::create(302, "array element must be an integer from 0 to 255, but is " + element.dump(),
                                     &json);
    }
    out.bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
  }
}

std::string system_message(int error) { return std::generic_category().message(error); }

struct FileCloser {
  // The result of fclose is lost here, which is why write_whole_file closes by hand on its success
  // path.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens by the path's own text: wide on Windows, so that any name the dialog gave can be opened.
File open_file(const std::filesystem::path& path, bool write) {
#if defined(_WIN32)
  // Binary mode on both platforms, so line endings reach the disk and the page unchanged.
  return File(_wfopen(path.c_str(), write ? L"wb" : L"rb"));
#else
  return File(std::fopen(path.c_str(), write ? "wb" : "rb"));
#endif
}

// Creates the file or empties it, then writes `bytes`; the error is the system's message.
fw::Status write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  File file = open_file(path, true);
  if (!file) return fw::Error{system_message(errno)};
  // Empty contents skip the write and leave an empty file, which counts as success.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return fw::Error{system_message(errno)};
  }
  // Buffered bytes may reach the system only at this point, so a full disk can first show up here.
  // release() gives up ownership beforehand, or the deleter would close the file a second time.
  if (std::fclose(file.release()) != 0) return fw::Error{system_message(errno)};
  return {};
}

// Reads at most `limit` + 1 bytes, so that a file grown since its size was read still shows as too large.
fw::Result<std::string> read_file_up_to(const std::filesystem::path& path, std::size_t limit) {
  File file = open_file(path, false);
  if (!file) return fw::Error{system_message(errno)};
  std::string text;
  std::size_t chunk = 1 << 16;
  // Chunks start at 64 KiB and double up to 16 MiB, but never ask for more than limit + 1 bytes in
  // total. With a limit of 10, the first request is for 11 bytes; if all 11 arrive, the size
  // passes the limit and the loop ends, which the caller sees as too large.
  while (text.size() <= limit) {
    const auto at = text.size();
    text.resize(at + std::min(chunk, limit + 1 - at));
    const auto got = std::fread(text.data() + at, 1, text.size() - at, file.get());
    // Cuts off the part of the buffer that a short read did not fill.
    text.resize(at + got);
    // Zero bytes means either the end of the file or an error, and only ferror tells them apart.
    if (got == 0) {
      if (std::ferror(file.get())) return fw::Error{system_message(errno)};
      break;
    }
    chunk = std::min<std::size_t>(chunk * 2, 1 << 24);
  }
  return text;
}

fw::FileDialogRequest save_dialog(std::string title, std::string suggested, fw::FileFilter filter) {
  fw::FileDialogRequest request;
  request.kind = fw::FileDialogRequest::Kind::save;
  request.title = std::move(title);
  request.default_name = std::move(suggested);
  request.filters = {std::move(filter)};
  return request;
}

// Shows the save dialog and writes `bytes` where the user chose; a failed write is rejected
// with `failure_prefix` before the system's message.
void save_through_dialog(fw::Invoke& call, fw::FileDialogRequest request, std::string_view bytes,
                         std::string_view failure_prefix) {
  // Blocks until the user has answered, so this must run on a worker thread, as the commands' task
  // mode ensures.
  const auto choice = fw::pick_file(call.app, std::move(request));
  // Cancelling is a normal outcome: the page gets false, and true only after the file has been
  // written and closed.
  if (!choice) return call.responder.resolve(false);
  const auto path = fw::local_path(*choice);
  if (!path) return call.responder.reject(path.error());
  const auto written = write_whole_file(path.value(), bytes);
  if (!written) return call.responder.reject(std::string(failure_prefix) + written.error());
  call.responder.resolve(true);
}

}  // namespace

void backup_save_file(fw::Invoke& call) {
  const auto name = fw::required_arg<std::string>(call, "name");
  if (!name) return;
  const auto contents = fw::required_arg<std::string>(call, "contents");
  if (!contents) return;
  // "Záloha 1.json" is suggested as "Zloha1.json". "../a.json" shrinks to "..a.json", which begins
  // with a dot, so the fallback name is used.
  save_through_dialog(call,
                      save_dialog("Uložiť zálohu Lumora", filter_file_name(*name, backup_fallback_name), backup_filter),
                      *contents, "Zálohu sa nepodarilo uložiť: ");
}

void backup_open_file(fw::Invoke& call) {
  fw::FileDialogRequest request;
  request.kind = fw::FileDialogRequest::Kind::open;
  request.title = "Obnoviť zo zálohy Lumora";
  request.filters = {backup_filter};
  const auto choice = fw::pick_file(call.app, std::move(request));
  // Null means cancelled, which the page can tell from the empty string of an empty file.
  if (!choice) return call.responder.resolve(nullptr);
  const auto path = fw::local_path(*choice);
  if (!path) return call.responder.reject(path.error());

  std::error_code error;
  // The overload with an error code reports a missing or unreadable file without throwing. Asking
  // for the size first avoids loading a file that is plainly too large.
  const auto size = std::filesystem::file_size(path.value(), error);
  if (error) return call.responder.reject(error.message());
  constexpr std::string_view too_large = "Súbor je priveľký – nie je to záloha Lumora.";
  // The limit itself is allowed: 67108864 bytes pass, one more is refused.
  if (size > MAX_FILE_BYTES) return call.responder.reject(too_large);

  auto text = read_file_up_to(path.value(), MAX_FILE_BYTES);
  if (!text) return call.responder.reject("Súbor sa nepodarilo otvoriť: " + text.error());
  // Catches a file that grew after its size was taken; the read stops one byte past the limit,
  // just enough to show it.
  if (text.value().size() > MAX_FILE_BYTES) return call.responder.reject(too_large);
  // A leading byte-order mark is valid UTF-8 and stays; the page's backup reader deals with it.
  if (!is_utf8(text.value())) return call.responder.reject("Toto nie je záloha Lumora.");
  call.responder.resolve(std::move(text).value());
}

void file_save_binary(fw::Invoke& call) {
  const auto name = fw::required_arg<std::string>(call, "name");
  if (!name) return;
  const auto bytes = fw::required_arg<ByteArray>(call, "bytes");
  if (!bytes) return;
  const auto ext = fw::required_arg<std::string>(call, "ext");
  if (!ext) return;
  const auto label = fw::required_arg<std::string>(call, "label");
  if (!label) return;

  // Checked before ext goes into the fallback name and the dialog filter. The match is exact, so
  // "pdf" passes but "PDF" and ".pdf" are refused.
  if (std::find(SAVE_EXTENSIONS.begin(), SAVE_EXTENSIONS.end(), *ext) == SAVE_EXTENSIONS.end()) {
    return call.responder.reject("Nepovolený druh súboru.");
  }
  if (bytes->bytes.size() > MAX_FILE_BYTES) return call.responder.reject("Súbor je priveľký.");
  const auto fallback = "lumor." + *ext;
  // A view of the array's own memory, without a copy of up to 64 MiB. It stays valid because
  // save_through_dialog returns only after the write.
  const std::string_view data(reinterpret_cast<const char*>(bytes->bytes.data()), bytes->bytes.size());
  save_through_dialog(call, save_dialog("Uložiť súbor", filter_file_name(*name, fallback), {*label, {*ext}}), data,
                      "Súbor sa nepodarilo uložiť: ");
}

}  // namespace lumor
