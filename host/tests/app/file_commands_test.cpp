/*
 * Runs the commands backup_save_file, backup_open_file and file_save_binary end to end, with a
 * test backend standing in for the system's file dialogs. A test first queues the user's choices
 * in backend->file_answers, then starts the command, compares its Answer, and looks at the bytes
 * on disk or at the dialogs recorded in backend->file_requests. The queueing must come before the
 * call, because the command takes its choice from there. Recorded requests add up over a test, so
 * the checks on their number depend on the order of the calls.
 */
#include "lib/file_commands.hpp"

#include <fstream>
#include <iterator>
#include <set>

#include "app_fixture.hpp"

namespace lumor::testing {
namespace {

namespace fs = std::filesystem;

class FileCommands : public AppFixture {
 protected:
  // The base set-up comes first, since the folder is placed under the fixture's runtime_dir.
  void SetUp() override {
    AppFixture::SetUp();
    folder = runtime_dir / "files";
    fs::create_directories(folder);
  }

  // generic_u8string gives a string of char8_t, which does not convert to std::string, so its
  // characters are copied over one by one. The generic form has forward slashes on every system.
  static std::string utf8(const fs::path &path) {
    const auto text = path.generic_u8string();
    return {text.begin(), text.end()};
  }
  // The dialog's choice in the system's own path form (UTF-16 on Windows).
  void choose(const fs::path &path) { backend->file_answers.push_back(fw::FileChoice{path, "file://" + utf8(path)}); }
  // A queued nullopt stands for a dialog closed without a choice. It differs from choose_remote,
  // where a choice exists but carries no path.
  void cancel() { backend->file_answers.push_back(std::nullopt); }
  void choose_remote() { backend->file_answers.push_back(fw::FileChoice{std::nullopt, remote_location}); }

  // Binary mode keeps "\r\n" as two bytes on Windows, so comparisons are exact. A file that cannot
  // be opened reads as an empty string, the same as an empty file.
  static std::string read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Opening truncates an existing file, and the temporary stream closes at the end of the
  // statement, so the bytes are on disk before a command looks for them.
  static void write(const fs::path &path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // A byte array of `size` zeros, built without a per-element copy.
  static Json zero_bytes(std::size_t size) {
    Json bytes = Json::array();
    // get_ref reaches the array inside the Json value, so the elements are filled in place. The
    // limit tests need more than MAX_FILE_BYTES of them.
    bytes.get_ref<Json::array_t &>().assign(size, Json(0));
    return bytes;
  }
  // The bytes are moved in because the limit tests pass very large arrays. The name stays
  // "zostava.pdf" even when a test passes another ext.
  static Json binary_args(Json bytes, const std::string &ext = "pdf") {
    return {{"name", "zostava.pdf"}, {"bytes", std::move(bytes)}, {"ext", ext}, {"label", "Dokument PDF"}};
  }

  const std::string remote_location = "sftp://server/zaloha.json";
  // This text ends with remote_location, so the two constants must change together.
  const std::string not_local_text = "the chosen location is not a local file path: sftp://server/zaloha.json";
  fs::path folder;
};

Answer resolved(Json value) { return {true, std::move(value)}; }
Answer rejected(const std::string &text) { return {false, text}; }

// The whole answer is compared, both the flag and the value, so a rejection with the right text
// does not pass for a success. The value is dumped if the flags differ, which shows the error text
// of a call that failed unexpectedly.
void expect_answer(const Answer &got, const Answer &want) {
  EXPECT_EQ(got.resolved, want.resolved) << got.value.dump();
  EXPECT_EQ(got.value, want.value);
}

// The one dialog the call showed: its settings, and no owner window.
void expect_one_dialog(const std::vector<fw::FileDialogRequest> &requests, fw::FileDialogRequest::Kind kind,
                       const std::string &title, const std::string &suggested, const std::string &filter_name,
                       const std::string &extension) {
  // The assertion protects the index below, but it leaves this helper and not the test that called
  // it. The count covers the whole test so far, so this check belongs before any second dialog.
  ASSERT_EQ(requests.size(), 1u);
  const auto &request = requests[0];
  EXPECT_EQ(request.kind, kind);
  EXPECT_EQ(request.title, title);
  EXPECT_EQ(request.default_name, suggested);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, filter_name);
  EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{extension});
  EXPECT_EQ(request.parent, nullptr);
}

// The text must arrive byte for byte, including "\r\n" and the two-byte "Ž". The suggested name
// goes through the filter: "Záloha 2024/05.json" loses "á", the space and the slash and becomes
// "Zloha202405.json". The chosen path is used as it is.
TEST_F(FileCommands, BackupSaveWritesTheTextAsItIsWithTheBackupDialog) {
  const auto path = folder / "zaloha.json";
  write(path, std::string(100,
                          'x'));  // an older, longer file is replaced, not overwritten in part
  choose(path);
  const std::string contents = "{\"meno\":\"Žofia\"}\r\n";
  expect_answer(call_task("backup_save_file", {{"name", "Záloha 2024/05.json"}, {"contents", contents}}),
                resolved(true));
  EXPECT_EQ(read(path), contents);

  expect_one_dialog(backend->file_requests, fw::FileDialogRequest::Kind::save, "Uložiť zálohu Lumora",
                    "Zloha202405.json", "Záloha Lumora", "json");
}

// Names outside ASCII reach the file system as the dialog gave them, and come back the same.
TEST_F(FileCommands, NamesWithSlovakLettersRoundTrip) {
  // The u8 literals build the path from UTF-8 whatever the system's code page is. A plain literal
  // would be read in the narrow encoding on Windows and could name another folder.
  const auto accounts = folder / u8"Dokumenty" / u8"Účty";
  fs::create_directories(accounts);
  const std::string contents = "{\"meno\":\"Ľubo\"}";
  choose(accounts / u8"Záloha žiaka.json");
  expect_answer(call_task("backup_save_file", {{"name", "Záloha žiaka.json"}, {"contents", contents}}),
                resolved(true));
  choose(accounts / u8"Záloha žiaka.json");
  expect_answer(call_task("backup_open_file"), resolved(contents));
  choose(accounts / u8"Výkaz žiaka.pdf");
  // The four numbers are the ASCII codes of "%PDF", which the last check reads back.
  expect_answer(call_task("file_save_binary", binary_args(Json::array({37, 80, 68, 70}))), resolved(true));

  // A directory is listed in no fixed order, so the names are compared as a set. An extra file
  // with a garbled name would show up here too.
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(accounts)) names.insert(utf8(entry.path().filename()));
  EXPECT_EQ(names, (std::set<std::string>{"Záloha žiaka.json", "Výkaz žiaka.pdf"}));
  EXPECT_EQ(read(accounts / u8"Výkaz žiaka.pdf"), "%PDF");
}

TEST_F(FileCommands, SaveDialogsSuggestTheFilteredNameOrTheirFallback) {
  struct Case {
    std::string command, name, ext, suggested;
  };
  // The fallback is "lumor-zaloha.json" for a backup and "lumor." plus the ext for a binary file.
  // "ä.json" falls back because dropping "ä" leaves ".json", which starts with a dot. In the last
  // case the 80-character cut falls among the 100 letters, so the suggestion has no extension
  // left.
  const Case cases[] = {
      {"backup_save_file", "", "", "lumor-zaloha.json"},
      {"backup_save_file", "***", "", "lumor-zaloha.json"},
      {"backup_save_file", "ä.json", "", "lumor-zaloha.json"},
      {"backup_save_file", "a..b", "", "a..b"},
      {"file_save_binary", "", "csv", "lumor.csv"},
      {"file_save_binary", ".json", "json", "lumor.json"},
      {"file_save_binary", std::string(100, 'a') + ".pdf", "pdf", std::string(80, 'a')},
  };
  for (const auto &c : cases) {
    // Cancelling is enough here: the dialog request is recorded with its suggested name even when
    // nothing is chosen.
    cancel();
    const Json args = c.command == "backup_save_file"
                          ? Json{{"name", c.name}, {"contents", ""}}
                          : Json{{"name", c.name}, {"bytes", Json::array()}, {"ext", c.ext}, {"label", "L"}};
    expect_answer(call_task(c.command, args), resolved(false));
    // back() on an empty vector is undefined, so the test stops here if no dialog was shown.
    ASSERT_FALSE(backend->file_requests.empty());
    EXPECT_EQ(backend->file_requests.back().default_name, c.suggested) << c.command << " " << c.name;
  }
}

// Cancelling is a normal outcome and not an error. The saves answer false, while the open answers
// null, which stays distinct from the empty string that an empty file gives.
TEST_F(FileCommands, CancelledDialogsAnswerFalseOrNull) {
  cancel();
  expect_answer(call_task("backup_save_file", {{"name", "a.json"}, {"contents", "{}"}}), resolved(false));
  cancel();
  expect_answer(call_task("backup_open_file"), resolved(nullptr));
  cancel();
  expect_answer(call_task("file_save_binary", binary_args(Json::array({1, 2}))), resolved(false));
  EXPECT_EQ(backend->file_requests.size(), 3u);
  EXPECT_TRUE(fs::is_empty(folder));
}

// All three commands give the same text with no prefix of their own, unlike failed writes, where
// each save command puts its own sentence in front.
TEST_F(FileCommands, ALocationThatIsNoLocalPathIsRefusedWithThePluginsText) {
  choose_remote();
  expect_answer(call_task("backup_save_file", {{"name", "a.json"}, {"contents", "{}"}}), rejected(not_local_text));
  choose_remote();
  expect_answer(call_task("backup_open_file"), rejected(not_local_text));
  choose_remote();
  expect_answer(call_task("file_save_binary", binary_args(Json::array({1}))), rejected(not_local_text));
}

TEST_F(FileCommands, FailedWritesCarryTheSystemsMessage) {
  // The commands do not create missing parent folders, so opening the file for writing fails with
  // the system's "No such file or directory".
  const auto unwritable = folder / "chyba" / "subor";  // its folder does not exist
  choose(unwritable);
  expect_answer(call_task("backup_save_file", {{"name", "a.json"}, {"contents", "{}"}}),
                rejected("Zálohu sa nepodarilo uložiť: No such file or directory"));
  choose(unwritable);
  expect_answer(call_task("file_save_binary", binary_args(Json::array({1}))),
                rejected("Súbor sa nepodarilo uložiť: No such file or directory"));
}

TEST_F(FileCommands, BackupOpenAnswersTheTextWithTheOpenDialog) {
  const auto path = folder / "zaloha.json";
  // The text starts with a UTF-8 byte order mark and ends in "\r\n". Both must come back in the
  // answer, since the command neither strips the mark nor changes line ends.
  const std::string with_mark = "\xEF\xBB\xBF{\"meno\":\"Ľubo\"}\r\n";
  write(path, with_mark);
  choose(path);
  expect_answer(call_task("backup_open_file"), resolved(with_mark));

  expect_one_dialog(backend->file_requests, fw::FileDialogRequest::Kind::open, "Obnoviť zo zálohy Lumora", "",
                    "Záloha Lumora", "json");
}

TEST_F(FileCommands, BackupOpenTakesOnlyWholeUtf8) {
  struct Case {
    std::string bytes;
    Answer answer;
  };
  const std::string not_backup = "Toto nie je záloha Lumora.";
  // An empty file is valid UTF-8 and resolves to an empty string. Bytes that do not decode are
  // refused as a whole, with no repair, so a backup in an old code page cannot come back with
  // damaged letters.
  const Case cases[] = {
      {"", resolved("")},
      {"\"\xC5\xBEiak\"", resolved("\"\xC5\xBEiak\"")},  // "žiak" in UTF-8
      {"\"\xBEiak \xE8\xED\"", rejected(not_backup)},    // "žiak čí" in the Latin-2 code page
      {"ok\xC3", rejected(not_backup)},                  // cut in the middle of a character
      {"\xC0\xAF", rejected(not_backup)},                // an overlong "/"
      {"\xED\xA0\x80", rejected(not_backup)},            // a surrogate
  };
  for (const auto &c : cases) {
    const auto path = folder / "zaloha.json";
    // The same file is rewritten for each case, and truncation makes sure that no bytes of the
    // previous case remain.
    write(path, c.bytes);
    choose(path);
    expect_answer(call_task("backup_open_file"), c.answer);
  }
}

TEST_F(FileCommands, BackupOpenReadsUpToTheLimit) {
  const auto path = folder / "velka.json";
  write(path, "");
  // Growing the file fills it with zero bytes, which are valid one-byte UTF-8 characters, so the
  // size alone decides the outcome.
  fs::resize_file(path, MAX_FILE_BYTES);
  choose(path);
  const auto whole = call_task("backup_open_file");
  // Only the first 200 characters are printed, because a failure could otherwise dump a text of
  // MAX_FILE_BYTES.
  ASSERT_TRUE(whole.resolved) << whole.value.dump().substr(0, 200);
  EXPECT_EQ(whole.value.get_ref<const std::string &>().size(), MAX_FILE_BYTES);

  // One byte over the limit is already too many, so the limit itself is included.
  fs::resize_file(path, MAX_FILE_BYTES + 1);
  choose(path);
  expect_answer(call_task("backup_open_file"), rejected("Súbor je priveľký – nie je to záloha Lumora."));
}

TEST_F(FileCommands, BackupOpenOfAVanishedFileGivesTheSystemsMessageAlone) {
  // The file is chosen but was not created, as if it had gone between the choice and the reading.
  // The message has no Slovak prefix, unlike the one for a failed write.
  choose(folder / "zmazana.json");
  expect_answer(call_task("backup_open_file"), rejected("No such file or directory"));
}

TEST_F(FileCommands, BinarySaveWritesEveryByteWithItsKindsDialog) {
  const auto path = folder / "zostava.pdf";
  Json bytes = Json::array();
  std::string expected;
  // All byte values from 0 to 255 are covered, so a text-mode write that changed 10 into 13 10, or
  // a stop at the zero byte, would show in the comparison.
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(b);
    expected += static_cast<char>(b);
  }
  choose(path);
  expect_answer(
      call_task("file_save_binary", {{"name", "zostava.pdf"}, {"bytes", bytes}, {"ext", "pdf"}, {"label", ""}}),
      resolved(true));
  EXPECT_EQ(read(path), expected);

  // This has to run before the second save, since the helper accepts exactly one recorded dialog.
  // The empty label goes through as an empty filter name.
  expect_one_dialog(backend->file_requests, fw::FileDialogRequest::Kind::save, "Uložiť súbor", "zostava.pdf", "",
                    "pdf");

  // An empty array is a valid save: it replaces the 256 bytes from before and leaves a file of
  // length 0.
  choose(path);
  expect_answer(call_task("file_save_binary", binary_args(Json::array())), resolved(true));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FileCommands, BinarySaveTakesOnlyItsKinds) {
  // The match is exact: upper case, a leading dot and a trailing space are all refused, as is the
  // empty ext.
  for (const std::string ext : {"PDF", ".pdf", "zip", "html", "", "pdf "}) {
    expect_answer(call_task("file_save_binary", binary_args(Json::array({1}), ext)),
                  rejected("Nepovolený druh súboru."));
  }
  // The kind is checked before the size.
  expect_answer(call_task("file_save_binary", binary_args(zero_bytes(MAX_FILE_BYTES + 1), "zip")),
                rejected("Nepovolený druh súboru."));
  // A refused kind shows no dialog, which is why no answer was queued for the calls above.
  EXPECT_TRUE(backend->file_requests.empty());
  for (const auto ext : SAVE_EXTENSIONS) {
    cancel();
    expect_answer(call_task("file_save_binary", binary_args(Json::array({1}), std::string(ext))), resolved(false));
    EXPECT_EQ(backend->file_requests.back().filters[0].extensions, std::vector<std::string>{std::string(ext)});
  }
}

TEST_F(FileCommands, BinarySaveTakesUpToTheLimit) {
  cancel();
  // A payload of exactly MAX_FILE_BYTES gets as far as the dialog. Cancelling there avoids writing
  // the large file.
  expect_answer(call_task("file_save_binary", binary_args(zero_bytes(MAX_FILE_BYTES))), resolved(false));
  EXPECT_EQ(backend->file_requests.size(), 1u);
  expect_answer(call_task("file_save_binary", binary_args(zero_bytes(MAX_FILE_BYTES + 1))),
                rejected("Súbor je priveľký."));
  // The count is still 1, so the size was refused before a second dialog could open.
  EXPECT_EQ(backend->file_requests.size(), 1u);
}

TEST_F(FileCommands, ArgumentsThatDoNotDecodeShowNoDialog) {
  // Only this prefix is compared for bad bytes, because the detail after it depends on the value.
  // Elements must be whole numbers from 0 to 255: 256, -1, 1.5, "1", true and null all fail, and
  // so does a string in place of the array.
  const std::string bytes_refused = "invalid args `bytes` for command `file_save_binary`: ";
  // A typed byte array serialised directly arrives as an object keyed by index.
  for (const Json &bytes : {Json{{"0", 1}, {"1", 2}}, Json::array({1, 256}), Json::array({-1}), Json::array({1.5}),
                            Json::array({"1"}), Json::array({true}), Json::array({nullptr}), Json("AQI=")}) {
    const auto answer = call_task("file_save_binary", binary_args(bytes));
    EXPECT_FALSE(answer.resolved) << bytes.dump();
    EXPECT_TRUE(answer.value.get<std::string>().starts_with(bytes_refused)) << answer.value.dump();
  }
  // Keys are read in order: the first failing one is reported.
  expect_answer(call_task("file_save_binary", {{"bytes", Json{{"0", 1}}}, {"ext", 5}}),
                rejected("invalid args `name` for command `file_save_binary`: "
                         "command file_save_binary missing required key name"));
  expect_answer(call_task("file_save_binary", {{"name", "a"}, {"bytes", Json::array()}, {"ext", "pdf"}}),
                rejected("invalid args `label` for command `file_save_binary`: "
                         "command file_save_binary missing required key label"));
  expect_answer(call_task("backup_save_file", {{"name", "a"}}),
                rejected("invalid args `contents` for command `backup_save_file`: "
                         "command backup_save_file missing required key contents"));
  const auto wrong_type = call_task("backup_save_file", {{"name", 7}, {"contents", "{}"}});
  EXPECT_FALSE(wrong_type.resolved);
  EXPECT_TRUE(wrong_type.value.get<std::string>().starts_with("invalid args `name` for command `backup_save_file`: "));
  // None of the calls above queued an answer, and none may have reached a dialog: arguments are
  // decoded first.
  EXPECT_TRUE(backend->file_requests.empty());
}

TEST_F(FileCommands, TwoOpensEachGetTheirOwnAnswer) {
  write(folder / "a.json", "\"a\"");
  write(folder / "b.json", "\"b\"");
  choose(folder / "a.json");
  choose(folder / "b.json");
  // Both calls are started before either is waited for, so they can overlap. Which one gets which
  // file is left open; the checks ask that the two texts differ and that both come from the files
  // written above.
  auto first = start("backup_open_file");
  auto second = start("backup_open_file");
  const auto one = wait(first), two = wait(second);
  ASSERT_TRUE(one.resolved && two.resolved);
  EXPECT_NE(one.value, two.value);
  for (const auto &text : {one.value, two.value}) EXPECT_TRUE(text == "\"a\"" || text == "\"b\"") << text.dump();
}

}  // namespace
}  // namespace lumor::testing
