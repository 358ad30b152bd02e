/*
 * Checks update feeds, downloads the offered package, verifies its signature and puts it in place
 * of the running program. The command handler validates a call and reserves the work under a
 * mutex, then a task on the runtime does the slow part and answers. The steps share one state: a
 * check leaves an offered release, a download turns that into a verified package, and an install
 * uses the package. They therefore have to run in that order, or as a check followed by the
 * combined command.
 */
#include "framework/plugins/updater.hpp"

#include <mutex>
#include <optional>

#include "framework/app_core.hpp"
#include "framework/args.hpp"
#include "framework/plugins/updater_feed.hpp"
#include "framework/plugins/updater_fetch.hpp"
#include "framework/plugins/updater_install.hpp"
#include "framework/plugins/updater_signature.hpp"
#include "framework/plugins/updater_version.hpp"
#include "framework/runtime.hpp"

namespace lumor::fw {
namespace {

constexpr std::string_view this_platform = "linux-x86_64";

const FetchLimits feed_limits{};
// A package may take up to 30 minutes and 512 MiB (512 shifted left by 20 bits, 536,870,912
// bytes).
const FetchLimits package_limits{.total = std::chrono::minutes(30), .max_bytes = std::uint64_t(512) << 20};

}  // namespace

// Shared by the plugin and its tasks. `settings` and `key` are set at initialization and then read
// by tasks without the lock, so they must not change later; the mutex guards the other fields.
struct UpdaterPlugin::State {
  UpdaterSettings settings;
  std::optional<PublicKey> key;
  std::mutex mutex;
  std::optional<FeedRelease> offered;
  std::shared_ptr<const std::vector<unsigned char>> package;
  bool downloading = false;
};


namespace {

using State = UpdaterPlugin::State;

// The newest release of the first endpoint that answers, or null when it is not newer than `running`.
Result<Json> check_for_update(State& state, const std::string& running) {
  auto current = parse_version(running);
  if (!current) return Error{"updater: the running version " + running + " is not of the form x.y.z"};
  // Returned as it stands when the endpoint list is empty; otherwise the error of the last
  // endpoint tried replaces it.
  Error last{"updater: no update endpoint is configured"};
  for (const auto& endpoint : state.settings.endpoints) {
    auto body = fetch(endpoint, build_transport(), feed_limits);
    if (!body) {
      last = Error{body.error()};
      continue;
    }
    auto release = read_feed(std::string_view(reinterpret_cast<const char*>(body.value().data()), body.value().size()),
                             this_platform, build_transport());
    if (!release) {
      last = Error{release.error()};
      continue;
    }
    std::lock_guard lock(state.mutex);
    // An equal version is no update: 1.4.0 running and 1.4.0 in the feed gives null and withdraws
    // an earlier offer. Later endpoints are not asked, as this one has answered.
    if (release.value().number <= *current) {
      state.offered.reset();
      return Json(nullptr);
    }
    const auto& r = release.value();
    Json answer = {{"version", r.version},
                   {"currentVersion", running},
                   {"date", r.date.empty() ? Json(nullptr) : Json(r.date)},
                   {"notes", r.notes}};
    // Moved only now, since `r` refers into `release` while the answer is built.
    state.offered = std::move(release).value();
    return answer;
  }
  return last;
}

// Downloads the offered package and keeps it only once its signature holds.
Status download_package(State& state, const FeedRelease& release, const std::function<void(Json)>& emit) {
  FetchProgress progress{
      [&](std::optional<std::uint64_t> total) {
        Json event = {{"kind", "start"}};
        if (total) event["total"] = *total;
        emit(std::move(event));
      },
      [&](std::size_t chunk) { emit(Json{{"kind", "progress"}, {"chunk", chunk}}); }};
  auto bytes = fetch(release.url, build_transport(), package_limits, progress);
  if (!bytes) return Error{bytes.error()};
  auto signature = decode_base64(release.signature);
  if (!signature) return Error{"updater: the update feed's signature is not Base64"};
  const std::string text(signature->begin(), signature->end());
  // Checked before the state is touched, so a package that fails leaves an earlier verified one in
  // place.
  if (auto verified = verify_signature(*state.key, text, bytes.value()); !verified) return verified;
  std::lock_guard lock(state.mutex);
  state.package = std::make_shared<const std::vector<unsigned char>>(std::move(bytes).value());
  emit(Json{{"kind", "done"}});
  return {};
}

// Puts the package in place of the running program; with `restart` this process becomes the new
// program and only a failure returns.
Status install_package(const std::vector<unsigned char>& package, bool restart) {
  auto executable = running_executable();
  if (!executable) return Error{executable.error()};
  if (auto replaced = replace_executable(executable.value(), package); !replaced) return replaced;
  if (restart) return restart_as(executable.value());
  return {};
}

// Answers only once the call no longer holds the app: whoever hears the answer may drop the app at
// once, and its last owner must not be a task on the runtime that the app's end waits for.
void finish(Invoke&& call, Result<Json> result) {
  Responder responder;
  {
    // The inner block destroys the call, and the app handle in it, before the responder is used
    // below.
    Invoke ending = std::move(call);
    responder = ending.responder;
  }
  if (result) responder.resolve(std::move(result).value());
  else responder.reject(result.error());
}

}  // namespace

UpdaterPlugin::UpdaterPlugin() : state_(std::make_shared<State>()) {}

const UpdaterSettings& UpdaterPlugin::settings() const { return state_->settings; }

Status UpdaterPlugin::initialize(const AppHandle&, const Json& settings) {
  auto read = read_updater_settings(settings);
  if (!read) return Error{read.error()};
  state_->settings = std::move(read).value();
  // Without a key, checks still work, but the handler refuses downloads and installs.
  if (!state_->settings.pubkey.empty()) state_->key = read_public_key(state_->settings.pubkey).value();
  return {};
}

bool UpdaterPlugin::handle(std::string_view command, Invoke& call) {
  const bool check = command == "check", download = command == "download", install = command == "install",
             both = command == "download_and_install";
  if (!check && !download && !install && !both) return false;

  bool ok = true;
  std::optional<std::string> on_event;
  if (download || both) on_event = optional_arg<std::string>(call, "onEvent", ok);
  std::optional<bool> restart;
  if (ok && (install || both)) restart = optional_arg<bool>(call, "restartAfterInstall", ok);
  if (!ok) return true;

  // Tasks hold their own reference, so the state outlives the plugin if a task is still running.
  auto state = state_;
  if (check) {
    call.app.runtime().spawn([state, call = std::move(call)]() mutable {
      auto answer = check_for_update(*state, call.app.config().identity.version);
      finish(std::move(call), std::move(answer));
    });
    return true;
  }

  std::optional<FeedRelease> release;
  std::shared_ptr<const std::vector<unsigned char>> package;
  {
    // The tests and the setting of `downloading` share one lock, so two calls cannot both start a
    // download. An install is refused during a download too.
    std::lock_guard lock(state->mutex);
    if (!state->key) {
      call.responder.reject("updater: no public key is configured, so no update can be trusted");
      return true;
    }
    if (state->downloading) {
      call.responder.reject("updater: a download is already running");
      return true;
    }
    if (install) {
      if (!state->package) {
        call.responder.reject("updater: there is no downloaded update to install");
        return true;
      }
      package = state->package;
    } else {
      if (!state->offered) {
        call.responder.reject("updater: there is no update to download; check first");
        return true;
      }
      // A copy, so a check that runs during the download cannot change what is fetched.
      release = state->offered;
      state->downloading = true;
    }
  }

  auto window = call.webview ? call.webview->window() : nullptr;
  // Left empty when there is no window or no event name, which turns progress events off.
  const std::string label = window && on_event ? window->label() : std::string();
  call.app.runtime().spawn([state, call = std::move(call), release = std::move(release), package = std::move(package),
                            label, on_event, then_install = !download, restart = restart.value_or(false)]() mutable {
    auto held = package;
    if (release) {
      Status downloaded;
      {
        // `emit` holds an app handle of its own; the block around it drops that handle before
        // `finish` answers.
        auto emit = [app = call.app, &label, &on_event](Json event) {
          if (!label.empty()) app.emit_to(label, *on_event, event);
        };
        downloaded = download_package(*state, *release, emit);
      }
      {
        // Clearing the flag and taking the package under one lock keeps a following download from
        // swapping the package before this install reads it.
        std::lock_guard lock(state->mutex);
        state->downloading = false;
        held = state->package;
      }
      if (!downloaded) return finish(std::move(call), Error{downloaded.error()});
    }
    if (!then_install) return finish(std::move(call), Json(nullptr));
    if (auto installed = install_package(*held, restart); !installed)
      return finish(std::move(call), Error{installed.error()});
    // The page hears of success before the app ends.
    const AppHandle app = call.app;
    finish(std::move(call), Json(nullptr));
    app.exit(0);
  });
  return true;
}

}  // namespace lumor::fw
