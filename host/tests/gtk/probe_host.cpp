// A host for GUI tests: the framework on the GTK backend with a fixture page. The page and the host
// report named checks; the process ends with 0 only when every expected check passed.
//   probe_host <scenario>   (bridge, csp, navigation, background, storage-write, storage-read, dialogs, print, window,
//                            driven, driven-wide-policy, streaming)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/assets/embedded_assets.hpp"
#include "framework/builder.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/plugins/dialog.hpp"
#include "probe_pages.hpp"
#include "probe_desktop.hpp"
#include "tools/embed_web/dist_tree.hpp"
#include "tools/embed_web/table_builder.hpp"

namespace fw = lumor::fw;
using lumor::Json;

namespace {

// The fixture tree, with the policy's hash of every script.
class FixtureAssets : public fw::Assets {
 public:
  // Served by paths with a leading slash, such as "/slow.js". The transparent comparison lets get
  // search with a string_view directly.
  std::map<std::string, std::string, std::less<>> files;
  std::string slow_path;               // held back before it is served
  std::function<void()> on_slow_request;  // called on the serving thread

  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    // The notice goes out before the wait, so whoever receives it has about 2.5 seconds in which
    // the page is still without this file.
    if (path == slow_path) {
      if (on_slow_request) on_slow_request();
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }

  // The path is ignored: each page's policy gets the hashes of all the scripts in the tree.
  std::vector<std::string> csp_hashes(std::string_view) const override {
    std::vector<std::string> hashes;
    for (const auto& [path, bytes] : files)
      if (path.ends_with(".js")) hashes.push_back(probe::csp_hash(bytes));
    return hashes;
  }
};

// The checks of one run.
struct Checks {
  // Names that must turn up in results. A name reported without being listed here still fails the
  // run if it was not ok.
  std::set<std::string> expected;
  std::map<std::string, bool> results;

  void report(const std::string& name, bool ok, const std::string& detail = {}) {
    std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    // A name reported more than once passes only if each report did: a failure followed by a pass
    // stays a failure.
    results[name] = results.count(name) ? results[name] && ok : ok;
  }
  bool passed() const {
    bool all = true;
    for (const auto& name : expected)
      if (!results.count(name)) {
        std::printf("FAIL %s: never reported\n", name.c_str());
        all = false;
      }
    for (const auto& [name, ok] : results) all = all && ok;
    std::fflush(stdout);
    return all;
  }
};

Checks checks;

// Leaves from inside whatever callback is running, so anything that must still happen, such as
// answering the page, has to come before it.
[[noreturn]] void finish() { std::exit(checks.passed() ? 0 : 1); }

// Host-side steps: each acts, then waits until its condition holds or its time runs out.
struct Step {
  std::function<void()> act;
  // Left empty, it counts as met at the first tick.
  std::function<bool()> until;
  int timeout_ms = 3000;
  // Receives whether the condition held in time; it runs in both cases.
  std::function<void(bool)> check;
};

// Takes one step off the queue, acts, and leaves a timer polling its condition; the timer's last
// tick calls this again for the rest. The call returns at once, so the main loop keeps running
// between steps.
void run_steps(std::shared_ptr<std::deque<Step>> steps) {
  if (steps->empty()) return;
  Step step = std::move(steps->front());
  steps->pop_front();
  if (step.act) step.act();
  auto started = std::chrono::steady_clock::now();
  // Lives on the heap because the timer fires after run_steps has returned. GLib deletes it
  // through the destroy callback once the source is removed.
  struct Wait {
    Step step;
    std::chrono::steady_clock::time_point started;
    std::shared_ptr<std::deque<Step>> rest;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      [](gpointer data) -> gboolean {
        auto* wait = static_cast<Wait*>(data);
        // Without a condition the step ends about 50 ms after its act, whatever its timeout. A
        // plain delay needs a condition that never holds, as the 500 ms step in csp has.
        bool met = !wait->step.until || wait->step.until();
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wait->started);
        // The condition is read before the time, so one that comes true on the last tick still
        // counts as met.
        if (!met && waited.count() < wait->step.timeout_ms) return G_SOURCE_CONTINUE;
        // Runs before the next step acts, so it still sees the state this step produced.
        if (wait->step.check) wait->step.check(met);
        run_steps(wait->rest);
        return G_SOURCE_REMOVE;
      },
      new Wait{std::move(step), started, steps}, [](gpointer data) { delete static_cast<Wait*>(data); });
}

// The configuration all scenarios start from. A scenario may change it afterwards through its
// context function, as csp does with connect-src and streaming with the assets.
fw::Context probe_context(std::shared_ptr<FixtureAssets> assets) {
  fw::Context context;
  context.config.identity = {"Lumor", "lumor-probe", "0.6.1", "example.lumor.probe"};
  fw::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Lumor";
  // The window scenario checks this size and the position that centring gives, so its expectations
  // have to change along with these values.
  window.width = 1280;
  window.height = 800;
  window.min_width = 900;
  window.min_height = 600;
  window.center = true;
  // The same colour as 0xff, 0xf8, 0xee, which the background scenario looks for on screen.
  window.background_color = fw::Rgba{255, 248, 238, 255};
  context.config.windows.push_back(window);
  context.config.security.csp = {
      {"default-src", {"'self'"}},
      {"img-src", {"'self'", "data:", "blob:", "https://api.lumor.example"}},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"connect-src",
       {"'self'", "ipc:", "http://ipc.localhost", "https://api.lumor.example", "https://lumor.example", "ws:"}},
      {"media-src", {"'self'", "blob:", "https://api.lumor.example"}},
  };
  context.config.security.style_nonce_placeholder = probe::style_nonce_placeholder;
  for (const char* key : {"plugin:event|listen", "plugin:event|unlisten"})
    context.permissions.allowed[key] = {fw::Grant{true, {"*"}, {}}};
  context.assets = std::move(assets);
  return context;
}

// Looked up anew on each call. The result is null when there is no window named "main" or it isn't
// a GTK one.
GtkWindow* main_window(const fw::AppHandle& app) {
  auto* window = dynamic_cast<fw::gtk::GtkHostWindow*>(app.get_window("main").get());
  return window ? window->gtk_window() : nullptr;
}

// Commands every scenario's page may call.
bool probe_command(fw::Invoke& call) {
  // A report without "ok" counts as a failure, and one without a name is recorded as "?".
  if (call.command == "probe_report") {
    checks.report(call.args.value("name", std::string("?")), call.args.value("ok", false),
                  call.args.value("detail", std::string()));
    call.responder.resolve(nullptr);
  } else if (call.command == "probe_done") {
    // The answer has to go out first, since finish doesn't return.
    call.responder.resolve(nullptr);
    finish();
  } else if (call.command == "echo") {
    call.responder.resolve(call.args.value("value", Json(nullptr)));
  } else if (call.command == "probe_emit") {
    call.app.emit(call.args.value("event", std::string()), call.args.value("payload", Json(nullptr)));
    call.responder.resolve(nullptr);
  } else if (call.command == "probe_reject") {
    call.responder.reject(call.args.value("value", Json(nullptr)));
  } else {
    // Tells the caller the command is unknown. Handlers of single scenarios pass what they don't
    // recognise to this function and hand its result on.
    return false;
  }
  return true;
}

// What main needs for one run, in the order it is used: expected goes to the checks, pages fills
// the fixture tree, configure sees the builder, and context changes the finished configuration.
// The last two may be empty, but pages is called without a test and must be set.
struct Scenario {
  std::set<std::string> expected;
  std::function<void(FixtureAssets&)> pages;
  std::function<void(fw::Builder&)> configure;
  std::function<void(fw::Context&)> context;
};

// --- bridge: first script, calls both ways, events, the policy on scripts and styles ---
Scenario bridge() {
  // Nothing on the host side reports these names: they come from the page through probe_report,
  // and one that never arrives fails the run in passed().
  return {{"first-script", "echo", "reject-text", "reject-json", "not-found", "deep-refused", "wide-object",
           "dynamic-import", "classic-script",
           "foreign-script-refused", "inline-blocked", "style-nonce", "event-delivered", "event-unlistened"},
          [](FixtureAssets& a) { a.files = probe::bridge_pages(); },
          {}};
}

// --- csp: the connect sources, checked where the requests would land ---
Scenario csp() {
  // Loopback listeners that count the connections they accept. The policy lists the first two as
  // its https origins; "ws" takes the room socket; every other one must never see a connection.
  static const std::vector<std::string> admitted = {"api", "site", "ws"};
  // "ipc-origin" is port 80, where the policy's IPC origin (a name under ".localhost") leads; the
  // run's own network namespace has it free.
  static const std::vector<std::string> refused = {"http-fetch", "http-xhr", "http-eventsource", "http-beacon",
                                                   "https-unlisted", "wss", "ipc-origin"};
  struct Listeners {
    std::map<std::string, int> ports, connections;
  };
  // Shared by the listener callbacks, the command handler and the context function, which all
  // outlive this call.
  auto listeners = std::make_shared<Listeners>();
  for (const auto& list : {admitted, refused})
    for (const auto& name : list)
      listeners->ports[name] = probe::listen_on_loopback([listeners, name] { listeners->connections[name]++; },
                                                         name == "ipc-origin" ? 80 : 0);

  auto report_listeners = [listeners] {
    checks.report("ws-reached-listener", listeners->connections["ws"] > 0);
    for (const char* name : {"api", "site"})
      checks.report(std::string("reached-") + name, listeners->connections[name] > 0);
    // No connections prove something only if a listener was there to receive them, so a port of 0
    // fails the check with "no listener".
    for (const auto& name : refused)
      checks.report("refused-" + name, listeners->ports[name] && listeners->connections[name] == 0,
                    listeners->ports[name] ? std::to_string(listeners->connections[name]) + " connections"
                                           : "no listener");
    finish();
  };
  std::set<std::string> expected = {"connect-src-enforced", "self-fetch", "blob-readable", "ws-allowed", "ws-reached-listener",
                                    "reached-api", "reached-site"};
  // Built from the same list that opens the listeners, so a new refused name is expected without a
  // second edit.
  for (const auto& name : refused) expected.insert("refused-" + name);
  return {expected, [](FixtureAssets& a) { a.files = probe::csp_pages(); },
          [listeners, report_listeners](fw::Builder& builder) {
            builder.invoke_handler([listeners, report_listeners](fw::Invoke& call) {
              if (call.command == "probe_ports") {
                // The page gets an object from listener name to port, as the numbers are known
                // only at run time.
                call.responder.resolve(listeners->ports);
              } else if (call.command == "probe_sent") {
                call.responder.resolve(nullptr);
                // The admitted requests went last: once they have landed, a refused one that got
                // through would have landed too; a moment more covers the beacon sent in the background.
                auto steps = std::make_shared<std::deque<Step>>();
                // With no check of its own, this step lets the run go on after 5 seconds as well;
                // report_listeners then names the listener that stayed empty.
                steps->push_back({nullptr, [listeners] {
                                    // The list is static, so the lambda can use it without a
                                    // capture after csp() has returned.
                                    for (const auto& name : admitted)
                                      if (!listeners->connections[name]) return false;
                                    return true;
                                  }, 5000, nullptr});
                // The condition never holds, which makes this a fixed wait of 500 ms before the
                // counts are read.
                steps->push_back({nullptr, [] { return false; }, 500, [report_listeners](bool) { report_listeners(); }});
                run_steps(steps);
              } else {
                return probe_command(call);
              }
              return true;
            });
          },
          [listeners](fw::Context& context) {
            // Replaces the sources as a whole with the ports opened for this run. Only "api" and
            // "site" are listed with their https origins; the port of "https-unlisted" is
            // deliberately absent from the policy.
            for (auto& directive : context.config.security.csp)
              if (directive.name == "connect-src")
                directive.sources = {"'self'", "ipc:", "http://ipc.localhost",
                                     "https://127.0.0.1:" + std::to_string(listeners->ports["api"]),
                                     "https://127.0.0.1:" + std::to_string(listeners->ports["site"]), "ws:"};
          }};
}

// --- navigation: the window's view stays on the app's pages ---
Scenario navigation() {
  // Counted in the listener's callback and read when the page asks for the check, so the page must
  // do that after its last attempt to navigate.
  auto connections = std::make_shared<int>(0);
  auto port = std::make_shared<int>(probe::listen_on_loopback([connections] { ++*connections; }));
  return {{"stays-after-data-navigation", "stays-after-http-navigation", "stays-after-link-click",
           "navigation-reached-no-listener"},
          [](FixtureAssets& a) { a.files = probe::navigation_pages(); },
          [port, connections](fw::Builder& builder) {
            builder.invoke_handler([port, connections](fw::Invoke& call) {
              if (call.command == "probe_port") {
                call.responder.resolve(*port);
              } else if (call.command == "probe_check_listener") {
                checks.report("navigation-reached-no-listener", *connections == 0,
                              std::to_string(*connections) + " connections");
                call.responder.resolve(nullptr);
              } else {
                return probe_command(call);
              }
              return true;
            });
          }};
}

// --- background: the configured colour shows while the page cannot paint yet ---
Scenario background() {
  // Empty until setup stores the handle. The colour check holds the shared pointer and so finds
  // the window when it runs, not when it is made.
  auto app = std::make_shared<fw::AppHandle>();
  auto expect_colour = [app](const char* name, probe::Rgb want) {
    GtkWindow* window = main_window(*app);
    auto seen = window ? probe::centre_pixel(window) : std::nullopt;
    // A missing window or an unreadable pixel is reported as a failure with "no pixel".
    checks.report(name, seen && *seen == want, seen ? probe::describe(*seen) : "no pixel");
  };
  return {{"background-before-paint", "page-painted"},
          [expect_colour](FixtureAssets& a) {
            a.files = probe::background_pages();
            a.slow_path = "/slow.js";
            // Runs on the thread that serves the file, so it only schedules. The timer fires on
            // the main loop 900 ms later, well inside the 2500 ms for which the script is held
            // back.
            a.on_slow_request = [expect_colour] {
              // Give the window time to map and draw while the parser waits for the script.
              g_timeout_add(900, [](gpointer data) -> gboolean {
                (*static_cast<decltype(expect_colour)*>(data))("background-before-paint", {0xff, 0xf8, 0xee});
                return G_SOURCE_REMOVE;
              }, new decltype(expect_colour)(expect_colour));
            };
          },
          [app, expect_colour](fw::Builder& builder) {
            builder.setup([app](const fw::AppHandle& handle) -> fw::Status {
              *app = handle;
              return {};
            });
            builder.invoke_handler([expect_colour](fw::Invoke& call) {
              if (call.command != "probe_painted") return probe_command(call);
              call.responder.resolve(nullptr);
              // Allows 300 ms for the painted frame to reach the screen before the pixel is read;
              // the run ends with this check.
              g_timeout_add(300, [](gpointer data) -> gboolean {
                (*static_cast<decltype(expect_colour)*>(data))("page-painted", {0x10, 0x20, 0x30});
                finish();
              }, new decltype(expect_colour)(expect_colour));
              return true;
            });
          }};
}

// Two separate runs: the one that reads can pass only after an earlier process has stored the
// data, since persistence across processes is the point.
Scenario storage(bool write) {
  if (write) return {{"stored"}, [](FixtureAssets& a) { a.files = probe::storage_pages(true); }, {}};
  return {{"indexeddb-persisted", "localstorage-persisted"},
          [](FixtureAssets& a) { a.files = probe::storage_pages(false); }, {}};
}

// --- dialogs: alert and confirm through native dialogs, answered as a user would ---
Scenario dialogs() {
  return {{"alert-returns-at-once", "alert-dialog-answered", "confirm-cancel", "confirm-ok"},
          [](FixtureAssets& a) { a.files = probe::dialog_pages(); },
          [](fw::Builder& builder) {
            builder.plugin(std::make_unique<fw::DialogPlugin>());
            builder.setup([](const fw::AppHandle&) -> fw::Status {
              // Answers the page's questions as they appear.
              g_timeout_add(100, [](gpointer) -> gboolean {
                // The alert's text is left out on purpose: that dialog must stay open until the
                // page calls probe_after_alert.
                static const std::map<std::string, int> answers = {{"Pokračovať?", GTK_RESPONSE_CANCEL},
                                                                   {"Naozaj?", GTK_RESPONSE_OK}};
                for (const auto& [text, response] : answers)
                  if (GtkDialog* dialog = probe::find_message_dialog(text)) gtk_dialog_response(dialog, response);
                // Goes on for the whole run, because the second question appears only after the
                // first has been answered.
                return G_SOURCE_CONTINUE;
              }, nullptr);
              return {};
            });
            builder.invoke_handler([](fw::Invoke& call) {
              if (call.command != "probe_after_alert") return probe_command(call);
              // The page calls this after alert(). If the dialog is still on screen, the alert
              // didn't hold the script up.
              GtkDialog* dialog = probe::find_message_dialog("Ahoj z Lumora");
              checks.report("alert-returns-at-once", dialog != nullptr, "the page went on while the alert is open");
              if (dialog) {
                gtk_dialog_response(dialog, GTK_RESPONSE_OK);
                // Looked for right after the response, so the dialog must be gone by the time
                // gtk_dialog_response returns. If it was never found, this check isn't reported
                // and the run fails for that too.
                checks.report("alert-dialog-answered", probe::find_message_dialog("Ahoj z Lumora") == nullptr);
              }
              call.responder.resolve(nullptr);
              return true;
            });
          }};
}

// --- print: the page's window.print() opens the print dialog; answered with "Print to File", the page
// comes out as one PDF page of the size its style asks for ---
Scenario print() {
  // Carries the timer through its phases: answer the dialog, wait for a readable PDF, then wait
  // for the page's own report.
  struct State {
    std::string pdf = std::string(g_get_user_cache_dir()) + "/probe-print.pdf";
    bool answered = false;
    bool read_back = false;
    int ticks_after = 0;
  };
  auto state = std::make_shared<State>();
  return {{"print-dialog-shown", "print-returned", "printed-to-file", "one-page", "a4-landscape"},
          [](FixtureAssets& a) { a.files = probe::print_pages(); },
          [state](fw::Builder& builder) {
            builder.setup([state](const fw::AppHandle&) -> fw::Status {
              g_timeout_add(100, [](gpointer data) -> gboolean {
                auto* state = static_cast<State*>(data);
                if (!state->answered) {
                  GtkPrintUnixDialog* dialog = probe::find_print_dialog();
                  if (!dialog) return G_SOURCE_CONTINUE;
                  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
                  // The printer may not be in the dialog's list yet, so the choice is made again
                  // on each tick until the dialog shows it as selected; only then is OK pressed.
                  if (!printer || std::string(gtk_printer_get_name(printer)) != "Print to File") {
                    probe::choose_print_to_file(dialog, state->pdf);
                    return G_SOURCE_CONTINUE;
                  }
                  checks.report("print-dialog-shown", true);
                  state->answered = true;
                  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                  return G_SOURCE_CONTINUE;
                }
                if (state->read_back) {
                  // The file can be whole before the page hears that print() came back: wait for its word.
                  if (!checks.results.count("print-returned") && ++state->ticks_after < 100) return G_SOURCE_CONTINUE;
                  finish();
                }
                auto info = probe::pdf_info(state->pdf);
                // There is no limit of its own here: a PDF that never becomes readable is ended by
                // the 30 second timer in main.
                if (!info) return G_SOURCE_CONTINUE;
                // Set so that the checks below run once; later ticks only wait for
                // "print-returned", for up to 100 ticks or about 10 seconds.
                state->read_back = true;
                checks.report("printed-to-file", true);
                checks.report("one-page", probe::pdf_field(*info, "Pages") == "1", *info);
                double width = 0, height = 0;
                // Takes the two numbers from a value such as "841.89 x 595.28 pts (A4)". If
                // nothing can be read, both stay 0 and the check fails.
                std::sscanf(probe::pdf_field(*info, "Page size").c_str(), "%lf x %lf", &width, &height);
                // A4 is 595.28 x 841.89 points; pdfinfo may round them.
                checks.report("a4-landscape", std::abs(width - 841.89) < 1 && std::abs(height - 595.28) < 1, *info);
                return G_SOURCE_CONTINUE;
              }, state.get());
              return {};
            });
          }};
}

// --- window: geometry, full screen, keep-above, refused close, focus, last window ends the loop ---
Scenario window() {
  struct State {
    // Stored by setup before the first step runs. The steps are built earlier but reach the window
    // through this handle only when they act.
    fw::AppHandle app;
    bool refuse_close = false;
    int close_requests = 0, focus_lost = 0, focus_gained = 0;
  };
  auto state = std::make_shared<State>();
  auto host = [state] { return state->app.get_window("main"); };
  // The order matters: each step starts from the state the previous one left, including the
  // withdrawn buttons and the number of close requests so far.
  auto steps = std::make_shared<std::deque<Step>>();
  auto gtk = [state] { return main_window(state->app); };

  // The geometry is read only after the first focus event, or after 5 seconds without one.
  steps->push_back({nullptr, [state] { return state->focus_gained > 0; }, 5000, [host](bool ok) {
                      checks.report("focused-event", ok);
                      auto size = host()->inner_size();
                      checks.report("opens-1280x800", size && size.value().width == 1280 && size.value().height == 800,
                                    size ? std::to_string(size.value().width) + "x" + std::to_string(size.value().height)
                                         : size.error());
                      auto at = host()->inner_position();
                      // Centred on 1920x1080: the client area starts near (320, 140), give or take the frame.
                      checks.report("opens-centred",
                                    at && std::abs(at.value().x - 320) <= 40 && std::abs(at.value().y - 140) <= 40,
                                    at ? std::to_string(at.value().x) + "," + std::to_string(at.value().y) : at.error());
                      auto full = host()->is_fullscreen();
                      checks.report("not-fullscreen-at-start", full && !full.value());
                    }});
  steps->push_back({[gtk] { gtk_window_resize(gtk(), 400, 300); }, nullptr, 500, [host](bool) {
                      auto size = host()->inner_size();
                      checks.report("minimum-size", size && size.value().width >= 900 && size.value().height >= 600,
                                    size ? std::to_string(size.value().width) + "x" + std::to_string(size.value().height)
                                         : size.error());
                    }});
  // The setter's own result is dropped here and in later steps; what counts is the state that the
  // condition reads back.
  steps->push_back({[host] { (void)host()->set_fullscreen(true); },
                    [host] { auto f = host()->is_fullscreen(); return f && f.value(); }, 3000,
                    [](bool ok) { checks.report("fullscreen-on", ok); }});
  steps->push_back({[host] { (void)host()->set_fullscreen(false); },
                    [host] { auto f = host()->is_fullscreen(); return f && !f.value(); }, 3000,
                    [](bool ok) { checks.report("fullscreen-off", ok); }});
  // Openbox keeps its minimise and close buttons whatever the hints say, so the hints are checked
  // as written and the close itself must be refused by the window.
  constexpr unsigned long motif_all = 1, motif_minimize = 8, motif_close = 32;
  steps->push_back({[host] {
                      (void)host()->set_always_on_top(true);
                      (void)host()->set_minimizable(false);
                      (void)host()->set_closable(false);
                    },
                    [gtk] { return probe::net_wm_state_has(gtk(), "_NET_WM_STATE_ABOVE"); }, 3000,
                    [host, gtk](bool ok) {
                      auto above = host()->is_always_on_top();
                      checks.report("keep-above", ok && above && above.value());
                      auto functions = probe::motif_functions(gtk());
                      // With the "all" bit set, the other bits name exceptions, so they can be
                      // read as granted functions only when it is clear. A value of 6 then passes
                      // both checks below, while 46 contains 8 and 32 and fails both.
                      bool listed = functions && !(*functions & motif_all);
                      checks.report("minimise-withdrawn",
                                    !host()->is_minimizable() && listed && !(*functions & motif_minimize));
                      checks.report("close-withdrawn", !host()->is_closable() && listed && !(*functions & motif_close));
                    }});
  // The event handler counts the attempt even though the window can't be closed; the window must
  // still exist afterwards.
  steps->push_back({[gtk] { gtk_window_close(gtk()); }, [state] { return state->close_requests == 1; }, 2000,
                    [state, host](bool) {
                      checks.report("unclosable-window-refuses-close", state->close_requests == 1 && host() != nullptr,
                                    std::to_string(state->close_requests) + " close requests");
                    }});
  steps->push_back({[state, host, gtk] {
                      (void)host()->set_closable(true);
                      // Set before the close, so the handler refuses it. Closing is allowed again
                      // first, which leaves the handler as the only thing that can keep the window
                      // open.
                      state->refuse_close = true;
                      gtk_window_close(gtk());
                    },
                    [state] { return state->close_requests == 2; }, 2000, [state, host](bool) {
                      checks.report("handler-refuses-close", state->close_requests == 2 && host() != nullptr,
                                    std::to_string(state->close_requests) + " close requests");
                    }});
  steps->push_back({[host, gtk] {
                      (void)host()->set_always_on_top(false);
                      (void)host()->set_minimizable(true);
                      // Minimising was withdrawn in an earlier step and has to be given back
                      // before this.
                      gtk_window_iconify(gtk());
                    },
                    [host] { auto m = host()->is_minimized(); return m && m.value(); }, 3000,
                    [state](bool ok) { checks.report("minimised", ok && state->focus_lost > 0); }});
  steps->push_back({[host] {
                      (void)host()->unminimize();
                      (void)host()->set_focus();
                    },
                    [host] {
                      // Both must hold together. The check also wants a second focus event, as the
                      // first came when the window opened.
                      auto m = host()->is_minimized();
                      auto f = host()->is_focused();
                      return m && !m.value() && f && f.value();
                    },
                    3000, [state](bool ok) { checks.report("restored-and-focused", ok && state->focus_gained > 1); }});
  steps->push_back({[state, gtk] {
                      // The last close is allowed to go through. "last-window-ends-loop" isn't
                      // among the expected names, so its absence is fine, and it is reported only
                      // as a failure if the loop still runs.
                      state->refuse_close = false;
                      gtk_window_close(gtk());
                    },
                    nullptr, 3000, [](bool) { checks.report("last-window-ends-loop", false, "still running"); }});

  return {{"focused-event", "opens-1280x800", "opens-centred", "not-fullscreen-at-start", "minimum-size",
           "fullscreen-on", "fullscreen-off", "keep-above", "minimise-withdrawn", "close-withdrawn",
           "unclosable-window-refuses-close", "handler-refuses-close",
           "minimised", "restored-and-focused", "destroyed-event"},
          [](FixtureAssets& a) { a.files = probe::plain_pages(); },
          [state, steps](fw::Builder& builder) {
            builder.setup([state, steps](const fw::AppHandle& app) -> fw::Status {
              state->app = app;
              // Started from setup, once the handle is stored; the first step only waits, so the
              // window needn't be ready yet.
              run_steps(steps);
              return {};
            });
            builder.on_window_event([state](const fw::AppHandle&, const std::shared_ptr<fw::Window>&,
                                            fw::WindowEvent& event) {
              using Kind = fw::WindowEvent::Kind;
              // Picks the counter to raise: a focus event tells of both gain and loss.
              if (event.kind == Kind::focused) (event.focused ? state->focus_gained : state->focus_lost)++;
              if (event.kind == Kind::close_requested) {
                // Counted before the refusal is decided, so refused attempts are included.
                state->close_requests++;
                if (state->refuse_close) event.close->prevent_close();
              }
              if (event.kind == Kind::destroyed) {
                checks.report("destroyed-event", true);
                // The loop now ends by itself with 0; a failed check must still fail the run.
                if (!checks.passed()) std::exit(1);
              }
            });
          }};
}

// --- streaming: the embedded tree itself, whose files the web view decodes as it reads them ---
std::shared_ptr<const fw::Assets> embedded_tree(const probe::Files& files) {
  // Writes the files to a temporary folder and runs the embedding tools over it, so the page is
  // served from a table built the way the embedded one is.
  char folder_template[] = "/tmp/lumor-probe-tree.XXXXXX";
  const std::filesystem::path folder = g_mkdtemp(folder_template);
  for (const auto& [key, bytes] : files) {
    // The leading slash must go, since joining an absolute path would discard the folder:
    // "/data/a.bin" becomes "data/a.bin" inside it.
    const auto path = folder / key.substr(1);
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is listed.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  auto listed = lumor::embed_web::list_dist(folder);
  auto table = listed ? lumor::embed_web::build_asset_table(listed.value(), 1) : fw::Error{listed.error()};
  // Comes before the error test, so the folder is removed on failure too.
  std::filesystem::remove_all(folder);
  if (!table) {
    std::fprintf(stderr, "cannot build the tree: %s\n", table.error().c_str());
    std::exit(1);
  }
  auto& data = table.value();
  // Makes this one entry's data end 10 bytes early and leaves the rest of the table alone, for the
  // "damaged-never-whole" check.
  for (auto& entry : data.entries)
    if (data.key_text.substr(entry.key_offset, entry.key_size) == "/data/damaged.bin") entry.data_size -= 10;
  return std::make_shared<fw::EmbeddedAssets>(std::move(data));
}

Scenario streaming() {
  // The fixture tree stays empty, because the context function replaces the assets with the
  // embedded tree.
  return {{"streamed-whole", "streamed-types", "damaged-never-whole", "missing-not-found"},
          [](FixtureAssets&) {},
          {},
          [](fw::Context& context) { context.assets = embedded_tree(probe::streaming_pages()); }};
}

// --- driven: a page that waits to be driven by WebDriver ---
Scenario driven() {
  // Expects no checks of its own, but the timer in main still applies, so the driver has to be
  // done within 30 seconds.
  return {{}, [](FixtureAssets& a) { a.files = probe::plain_pages(); }, {}};
}

// A policy with many connect sources: its filter takes a while to compile on a first start, and
// a driver connects meanwhile.
Scenario driven_wide_policy() {
  auto scenario = driven();
  scenario.context = [](fw::Context& context) {
    for (auto& directive : context.config.security.csp)
      if (directive.name == "connect-src")
        for (int i = 0; i < 10000; ++i) directive.sources.push_back("https://host" + std::to_string(i) + ".lumor.example");
  };
  return scenario;
}

}  // namespace

int main(int argc, char** argv) {
  // Holds functions, not finished scenarios, so only the chosen one is built; csp and navigation
  // open their listeners while being built.
  std::map<std::string, std::function<Scenario()>> scenarios = {
      {"bridge", bridge},
      {"csp", csp},
      {"navigation", navigation},
      {"background", background},
      {"storage-write", [] { return storage(true); }},
      {"storage-read", [] { return storage(false); }},
      {"dialogs", dialogs},
      {"print", print},
      {"window", window},
      {"driven", driven},
      {"driven-wide-policy", driven_wide_policy},
      {"streaming", streaming},
  };
  // Any number of arguments other than one leads to the usage text and code 2.
  auto chosen = argc == 2 ? scenarios.find(argv[1]) : scenarios.end();
  if (chosen == scenarios.end()) {
    std::fprintf(stderr, "usage: %s <scenario>\n", argv[0]);
    return 2;
  }
  Scenario scenario = chosen->second();
  checks.expected = scenario.expected;
  auto assets = std::make_shared<FixtureAssets>();
  scenario.pages(*assets);

  fw::Builder builder;
  builder.invoke_handler(probe_command);
  if (scenario.configure) scenario.configure(builder);
  // Made after the scenario, whose context function can therefore use ports that are already open.
  auto context = probe_context(assets);
  if (scenario.context) scenario.context(context);
  auto app = builder.build(std::move(context), fw::gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "build failed: %s\n", app.error().c_str());
    return 1;
  }
  // Ends a run that hangs while the main loop still turns. The name is reported only here and as a
  // failure, so it isn't in any expected list.
  g_timeout_add_seconds(30, [](gpointer) -> gboolean {
    checks.report("finished-in-time", false);
    finish();
  }, nullptr);
  // When the loop ends by itself, main returns without consulting the checks; that is why the
  // window scenario exits with 1 from its destroyed event if one has failed.
  app.value().run();
}
