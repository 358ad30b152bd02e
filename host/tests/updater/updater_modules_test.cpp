/*
 * Checks the updater's parts one at a time: version numbers, addresses, the feed, signatures,
 * Base64, downloads and the loading of libcurl. Most tests are tables that pair an input with the
 * expected value or a piece of the error text. The download tests run against a local server and
 * the signature tests use freshly made keys, so no outside service is needed. The transport
 * setting decides whether plain http to this machine is accepted.
 */
#include <gtest/gtest.h>

#include "framework/plugins/curl_library.hpp"
#include "framework/plugins/updater_feed.hpp"
#include "framework/plugins/updater_fetch.hpp"
#include "framework/plugins/updater_signature.hpp"
#include "framework/plugins/updater_version.hpp"
#include "updater_support.hpp"

namespace lumor::testing {
namespace {

using fw::Transport;

// Anything but three plain numbers is refused, including signs, suffixes and empty parts.
// 99999999999 does not fit in 32 bits and must fail rather than wrap around.
TEST(UpdaterVersion, ReadsOnlyThreeNumbers) {
  const std::vector<std::pair<std::string, std::optional<fw::Version>>> cases = {
      {"0.6.1", fw::Version{0, 6, 1}}, {"0.6.10", fw::Version{0, 6, 10}}, {"12.0.300", fw::Version{12, 0, 300}},
      {"1.0", std::nullopt},           {"v1.0.0", std::nullopt},          {"1.0.0.1", std::nullopt},
      {"1..0", std::nullopt},          {"1.0.0-beta", std::nullopt},      {"1.0.+1", std::nullopt},
      {"", std::nullopt},              {"99999999999.0.0", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(fw::parse_version(text), expected) << text;
  // Parts are compared as numbers: 9 is less than 10, although "0.6.9" sorts after "0.6.10" as
  // text.
  EXPECT_LT(*fw::parse_version("0.6.9"), *fw::parse_version("0.6.10"));
}

TEST(UpdaterAddress, PlainHttpOnlyToThisMachineInTestBuilds) {
  // `release` and `test` say whether the address is accepted with https_only and with
  // loopback_http_too.
  struct Case {
    const char* url;
    bool release, test;
  };
  for (const auto& c : {Case{"https://lumor.example/download/latest.json", true, true},
                        Case{"http://127.0.0.1:8080/latest.json", false, true},
                        Case{"http://localhost/latest.json", false, true},
                        Case{"http://[::1]:99/x", false, true},
                        Case{"http://lumor.example/latest.json", false, false},
                        Case{"http://127.0.0.1:80@lumor.example/", false, false},
                        Case{"http://127.0.0.1.lumor.example/", false, false},
                        Case{"ftp://127.0.0.1/x", false, false},
                        Case{"https://", false, false}}) {
    EXPECT_EQ(fw::check_address(c.url, Transport::https_only).ok(), c.release) << c.url;
    EXPECT_EQ(fw::check_address(c.url, Transport::loopback_http_too).ok(), c.test) << c.url;
  }
  EXPECT_EQ(fw::check_address("http://lumor.example/x", Transport::https_only).error(),
            "updater: http://lumor.example/x is not an https address");
}

TEST(UpdaterFeed, ReadsTheReleaseOfThisPlatform) {
  auto release = fw::read_feed(feed_text("0.7.0", "https://lumor.example/Lumor-0.7.0", "sig"), "linux-x86_64",
                               Transport::https_only);
  ASSERT_TRUE(release.ok()) << release.error();
  EXPECT_EQ(release.value().version, "0.7.0");
  EXPECT_EQ(release.value().number, (fw::Version{0, 7, 0}));
  EXPECT_EQ(release.value().notes, "Nové cvičenia");
  EXPECT_EQ(release.value().date, "2026-12-01T08:00:00Z");
  EXPECT_EQ(release.value().url, "https://lumor.example/Lumor-0.7.0");
  // The signature is returned still in Base64, as it stands in the feed; decoding is left to the
  // verification.
  EXPECT_EQ(release.value().signature, base64("sig"));
}

TEST(UpdaterFeed, RefusesWhatItCannotUse) {
  // A valid entry, so that in the cases using it only the fault under test can cause the refusal.
  // The signature c2ln is Base64 for "sig".
  const std::string good_platform = R"("linux-x86_64":{"url":"https://lumor.example/p","signature":"c2ln"})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"version\":", "not valid JSON"},
      {"[1]", "not a JSON object"},
      {"{\"platforms\":{" + good_platform + "}}", "names no `version`"},
      {"{\"version\":\"1.0\",\"platforms\":{" + good_platform + "}}", "1.0 is not of the form x.y.z"},
      {"{\"version\":\"1.0.0\",\"notes\":7,\"platforms\":{" + good_platform + "}}", "`notes` is not a text"},
      {"{\"version\":\"1.0.0\"}", "lists no `platforms`"},
      {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"https://lumor.example/p","signature":"c2ln"}}})",
       "offers no package for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})", "gives no `url` for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://lumor.example/p"}}})",
       "gives no `signature` for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://lumor.example/p","signature":""}}})",
       "gives no `signature` for linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"http://lumor.example/p","signature":"c2ln"}}})",
       "http://lumor.example/p is not an https address"}};
  for (const auto& [text, error] : cases) {
    auto release = fw::read_feed(text, "linux-x86_64", Transport::https_only);
    ASSERT_FALSE(release.ok()) << text;
    // Searches within the message, so the tables need only the part that tells one fault from
    // another.
    EXPECT_NE(release.error().find(error), std::string::npos) << release.error();
  }
}

class UpdaterSignature : public ::testing::Test {
 protected:
  TempDir dir;
  SigningKey release{dir.path, "release"};
  SigningKey other{dir.path, "other"};
  const std::string package = std::string("\x7f" "ELF package bytes\n", 22) + std::string(5000, 'x');

  // Checks against the public key of `release` whichever key signed, which is how the "another
  // key" case comes about.
  fw::Status verify(const std::string& signature, std::string_view data) {
    auto key = fw::read_public_key(release.public_line);
    EXPECT_TRUE(key.ok()) << key.error();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    return fw::verify_signature(key.value(), signature, {bytes, data.size()});
  }
};

TEST_F(UpdaterSignature, AcceptsHashedAndLegacySignaturesOfTheData) {
  EXPECT_TRUE(verify(release.sign(package), package).ok());
  // The second argument asks for the legacy form, which signs the data itself instead of its hash.
  EXPECT_TRUE(verify(release.sign(package, true), package).ok());
  auto crlf = release.sign(package);
  // Turns every line end into CRLF. The step of 2 passes the inserted \r and the \n after it; a
  // smaller step would find the same \n again and never finish.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  EXPECT_TRUE(verify(crlf, package).ok());
}

TEST_F(UpdaterSignature, RefusesEverythingElse) {
  auto tampered = package;
  // Changes one x to y and keeps the length.
  tampered[3000] ^= 1;
  auto signature = release.sign(package);
  auto comment_changed = signature;
  // The replacement has the same 10 characters in length, so the package signature still holds and
  // only the one covering the trusted comment can fail.
  comment_changed.replace(comment_changed.find("lumor test"), 10, "lumor TEST");
  auto id_changed = signature;
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"one byte changed", signature, tampered, "the package signature does not match"},
      {"legacy, one byte changed", release.sign(package, true), tampered, "the package signature does not match"},
      {"one byte more", signature, package + "x", "the package signature does not match"},
      {"another key", other.sign(package), package, "signed with another key"},
      {"trusted comment changed", comment_changed, package, "trusted comment does not match"},
      {"no signature", "", package, "not a minisign signature"},
      {"two lines", signature.substr(0, signature.find("trusted comment")), package, "not a minisign signature"},
      {"not Base64", "untrusted comment: x\n!!!!\ntrusted comment: y\n!!!!\n", package, "not a minisign signature"}};
  for (const auto& [name, sig, data, error] : cases) {
    auto verified = verify(sig, data);
    ASSERT_FALSE(verified.ok()) << name;
    EXPECT_NE(verified.error().find(error), std::string::npos) << name << ": " << verified.error();
  }
}

TEST_F(UpdaterSignature, ReadsOnlyEd25519Keys) {
  EXPECT_TRUE(fw::read_public_key(release.public_line + "\n").ok());
  // A key decodes to 42 bytes: the two letters Ed, an 8-byte id and 32 key bytes. The fourth case
  // has the right length but the wrong letters, the fifth is one byte too long.
  for (const std::string bad : {std::string(), std::string("RWS"), release.public_line.substr(4),
                                base64("Xd" + std::string(40, 'k')), base64("Ed" + std::string(41, 'k'))})
    EXPECT_FALSE(fw::read_public_key(bad).ok()) << bad;
}

// Unused bits in the last character must be zero, or several spellings would give the same bytes.
// "Ma" is TWE=; TWG= differs only in those bits and is refused, as is TR== beside TQ==. Line
// breaks, spaces, the URL alphabet and misplaced padding are refused too, while an empty text
// decodes to no bytes.
TEST(UpdaterBase64, ReadsOnlyTheOneSpellingOfEachByteString) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", ""},          {"TWFu", "Man"},   {"TWE=", "Ma"},    {"TQ==", "M"},     {"+/+/", "\xfb\xff\xbf"},
      {"TWF", {}},       {"TWFu\n", {}},    {"TW Fu", {}},     {"TWF=TWFu", {}},  {"T===", {}},
      {"TWF-", {}},      {"TWG=", {}},      {"TR==", {}},      {"=WFu", {}},      {"TQ=a", {}},
  };
  for (const auto& [text, bytes] : cases) {
    const auto decoded = fw::decode_base64(text);
    // Stops at a mismatch, so the line below never reads a missing result.
    ASSERT_EQ(decoded.has_value(), bytes.has_value()) << text;
    if (bytes) EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *bytes) << text;
  }
}

class UpdaterFetch : public ::testing::Test {
 protected:
  FeedServer server;
  std::vector<std::string> seen;
  // Logs both callbacks as text into `seen`, which lets a test check their order as well as their
  // numbers. "start" without a number means that the length was unknown.
  fw::FetchProgress progress{
      [this](std::optional<std::uint64_t> total) { seen.push_back(total ? "start " + std::to_string(*total) : "start"); },
      [this](std::size_t chunk) { seen.push_back("chunk " + std::to_string(chunk)); }};
};

TEST_F(UpdaterFetch, AReleaseBuildSendsNothingOverPlainHttp) {
  server.route("/latest.json", {"{}"});
  auto body = fw::fetch(server.url("/latest.json"), Transport::https_only, {});
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), "updater: " + server.url("/latest.json") + " is not an https address");
  // The count shows that the address was refused before any request went out, not after a failed
  // one.
  EXPECT_EQ(server.requests("/latest.json"), 0);
}

TEST_F(UpdaterFetch, ReportsTheLengthOnceThenEveryChunk) {
  const std::string package(300000, 'p');
  // The second round serves the same package without announcing its length, so the start must come
  // without a total while the chunks still add up.
  for (bool with_length : {true, false}) {
    seen.clear();
    server.route("/pkg", {package, with_length});
    auto body = fw::fetch(server.url("/pkg"), Transport::loopback_http_too, {.max_bytes = 1 << 20}, progress);
    ASSERT_TRUE(body.ok()) << body.error();
    EXPECT_EQ(body.value().size(), package.size());
    // At least the start and two chunks, so the body must have been reported in pieces.
    ASSERT_GT(seen.size(), 2u);
    EXPECT_EQ(seen.front(), with_length ? "start 300000" : "start");
    std::size_t total = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
      ASSERT_TRUE(seen[i].starts_with("chunk ")) << seen[i];
      // Skips the 6 characters of "chunk " to read the size.
      total += std::stoul(seen[i].substr(6));
    }
    EXPECT_EQ(total, package.size());
  }
}

TEST_F(UpdaterFetch, ALoopbackFeedIsNeverFetchedThroughAProxy) {
  std::string closed;
  {
    // This server ends with the block, leaving an address where nothing listens. A fetch that went
    // through it as a proxy would fail, so success shows that the proxy setting was ignored.
    FeedServer gone;
    closed = gone.url("");
  }
  server.route("/latest.json", {"{}"});
  ::setenv("http_proxy", closed.c_str(), 1);
  auto body = fw::fetch(server.url("/latest.json"), Transport::loopback_http_too, {});
  ::unsetenv("http_proxy");
  EXPECT_TRUE(body.ok()) << body.error();
}

TEST_F(UpdaterFetch, FailsOnACutTransferAnErrorStatusATooLargeBodyOrNoServer) {
  // Announces 3000 bytes but stops after 1000, so the transfer ends early.
  server.route("/cut", {std::string(3000, 'p'), true, 1000});
  // Sent without a length, so the 4096-byte limit can only be noticed while the body is arriving.
  server.route("/big", {std::string(5000, 'p'), false});
  std::string closed_port;
  {
    FeedServer gone;
    closed_port = gone.url("/latest.json");
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {server.url("/cut"), "could not fetch " + server.url("/cut") + ": "},
      {server.url("/missing"), "could not fetch " + server.url("/missing") + ": "},
      {server.url("/big"), "is larger than 4096 bytes"},
      {closed_port, "could not fetch " + closed_port + ": "}};
  for (const auto& [url, error] : cases) {
    auto body = fw::fetch(url, Transport::loopback_http_too, {.connect = std::chrono::seconds(5), .max_bytes = 4096},
                          progress);
    ASSERT_FALSE(body.ok()) << url;
    EXPECT_NE(body.error().find(error), std::string::npos) << body.error();
  }
}

// Covers the two ways in which loading can fail: a file that does not exist, and a real library
// without curl's functions. The C library serves for the second, as it loads but has no
// curl_global_init.
TEST(UpdaterCurl, ALibraryThatCannotServeIsAnErrorNotACrash) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"libcurl-absent.so.4", "updater: cannot load libcurl-absent.so.4: "},
      {"libc.so.6", "updater: libc.so.6 has no curl_global_init"}};
  for (const auto& [file, error] : cases) {
    auto library = fw::open_curl_library(file);
    ASSERT_FALSE(library.ok()) << file;
    EXPECT_TRUE(library.error().starts_with(error)) << library.error();
  }
  // The tests that download need a working libcurl on the machine, and this names the reason if
  // there is none.
  EXPECT_TRUE(fw::curl_library().ok()) << fw::curl_library().error();
}

}  // namespace
}  // namespace lumor::testing
