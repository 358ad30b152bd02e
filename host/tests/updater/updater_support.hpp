/*
 * Gives the updater tests real signatures and real HTTP traffic on one machine. SigningKey runs
 * the minisign program to make keys and signatures in a folder the test supplies, feed_text wraps
 * such a signature in a feed record, and FeedServer hands out records and packages from its
 * routes. The server answers on its own thread, one connection at a time, while the test thread
 * changes routes and reads counts. The minisign command must be installed, or creating a key
 * records a test failure.
 */
#pragma once
// What the updater tests share: a scratch folder, a minisign key pair made for the test, and an
// HTTP server on 127.0.0.1 that serves a feed and packages, whole, without a length, or cut short.
#include <utility>  // before asio: boost 1.74 misses it in awaitable.hpp
#include <boost/asio.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/json.hpp"

namespace lumor::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits. A short last group is
// filled with zero bits and padded: "A" becomes 0x410000, whose first two digits are both 16,
// giving "QQ==".
inline std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    // Without the cast to unsigned char, a negative char would be sign-extended and overwrite the
    // bits of its neighbours.
    for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

struct TempDir {
  TempDir() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumor-updater-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code the removal reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// A key pair made by minisign itself, so that the reader is checked against the real format.
class SigningKey {
 public:
  SigningKey(const std::filesystem::path& folder, const std::string& name) : folder_(folder), name_(name) {
    // -W makes a key without a password and -f replaces existing files, so the command needs no
    // input. The paths stand in single quotes and must not contain one.
    const auto command = "minisign -G -W -f -p '" + (folder / (name + ".pub")).string() + "' -s '" +
                         secret().string() + "' </dev/null >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::istringstream pub(read_file(folder / (name + ".pub")));
    std::getline(pub, public_line);  // the untrusted comment
    // Overwrites the comment with the file's second line, the key itself.
    std::getline(pub, public_line);
  }

  // The signature file's text; `legacy` signs the data itself rather than its hash.
  std::string sign(std::string_view data, bool legacy = false, const std::string& comment = "lumor test") const {
    const auto message = folder_ / (name_ + ".data"), signature = folder_ / (name_ + ".minisig");
    write_file(message, data);
    const auto command = std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + secret().string() +
                         "' -m '" + message.string() + "' -x '" + signature.string() + "' -t '" + comment +
                         "' </dev/null >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(signature);
  }

  std::string public_line;

 private:
  std::filesystem::path secret() const { return folder_ / (name_ + ".key"); }
  std::filesystem::path folder_;
  std::string name_;
};

class FeedServer {
 public:
  struct Response {
    std::string body;
    bool with_length = true;
    std::optional<std::size_t> cut_after;  // close the connection after this many body bytes
    int status = 200;
  };

  // Port 0 lets the system choose a free port, which url reads back from the acceptor. The thread
  // starts in the body, once every member it uses has been constructed.
  FeedServer() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  ~FeedServer() {
    // The flag must be set before the wake-up connection. In the other order the thread could
    // accept that connection, miss the flag and go on serving, and join would not return.
    stopping_ = true;
    boost::asio::ip::tcp::socket wake(io_);
    boost::system::error_code ignored;
    wake.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }

  void route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  int requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A path that was never requested is entered here with a count of 0.
    return counts_[path];
  }

 private:
  void serve() {
    while (true) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      if (stopping_ || error) return;
      answer(socket);
    }
  }

  void answer(boost::asio::ip::tcp::socket& socket) {
    boost::system::error_code error;
    boost::asio::streambuf request;
    boost::asio::read_until(socket, request, "\r\n\r\n", error);
    if (error) return;
    std::istream head(&request);
    std::string method, path;
    head >> method >> path;
    // Stands for paths without a route. Those requests are counted as well.
    Response response{"", true, std::nullopt, 404};
    {
      // The response is copied under the lock, so a test can change the route while the reply is
      // being written.
      std::lock_guard lock(mutex_);
      ++counts_[path];
      if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nConnection: close\r\n";
    // Announces the full body size even when `cut_after` sends less, which is how a client can
    // tell that bytes are missing.
    if (response.with_length) reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    reply += "\r\n";
    reply += response.body.substr(0, response.cut_after.value_or(response.body.size()));
    boost::asio::write(socket, boost::asio::buffer(reply), error);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  // Set by the destroying thread and read by the serving one, hence atomic.
  std::atomic<bool> stopping_{false};
  // Guards `routes_` and `counts_`.
  std::mutex mutex_;
  std::map<std::string, Response> routes_;
  std::map<std::string, int> counts_;
  std::thread thread_;
};

// The feed record offering `version` for this platform.
inline std::string feed_text(const std::string& version, const std::string& url, const std::string& signature) {
  Json platform = {{"url", url}};
  // A minisign signature spans several lines; base64 of the whole text makes it a single string.
  if (!signature.empty()) platform["signature"] = base64(signature);
  return Json{{"version", version},
              {"notes", "Nové cvičenia"},
              {"pub_date", "2026-12-01T08:00:00Z"},
              {"platforms", {{"linux-x86_64", platform}}}}
      .dump();
}

}  // namespace lumor::testing
