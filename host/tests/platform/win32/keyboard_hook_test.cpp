// The focus-lock hook against real injected keys: an observer hook installed before it sees
// exactly the keys it passes on, since the system calls the newest hook first.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/keyboard.hpp"

namespace lumor::platform {
namespace {

using namespace std::chrono_literals;

struct Stroke {
  DWORD key;
  bool up;
  // Lets std::find look for the marker and EXPECT_EQ compare whole sequences.
  bool operator==(const Stroke&) const = default;
};

void PrintTo(const Stroke& stroke, std::ostream* out) {
  *out << "0x" << std::hex << stroke.key << (stroke.up ? " up" : " down");
}

// No test chord uses this key, so its release can mark the end of a sequence.
constexpr DWORD marker_key = VK_F24;

// Guards `seen`, which the observer's thread fills while the test thread clears and searches it.
std::mutex seen_mutex;
std::vector<Stroke> seen;
std::atomic<bool> alt_marked{false};  // the system set LLKHF_ALTDOWN on some key

// Records each key event that gets this far and passes it on. The system calls it on the thread
// that installed it, so that thread must keep running a message loop.
LRESULT CALLBACK observer_hook(int code, WPARAM message, LPARAM record) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(record);
    if (event->flags & LLKHF_ALTDOWN) alt_marked = true;
    std::lock_guard lock(seen_mutex);
    seen.push_back({event->vkCode, (event->flags & LLKHF_UP) != 0});
  }
  return CallNextHookEx(nullptr, code, message, record);
}

// Runs `body` (which installs a hook) on its own thread with a message loop until quit.
class HookThread {
 public:
  template <class Body>
  explicit HookThread(Body body) {
    std::promise<DWORD> id;
    auto known = id.get_future();
    // `id` can be captured by reference because the constructor waits for it below. `body` is
    // copied, since the thread outlives the constructor.
    thread_ = std::thread([&id, body] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
      id.set_value(GetCurrentThreadId());
      body();
    });
    // Once the id is known the thread has its queue, so a WM_QUIT posted by the destructor is kept
    // even if `body` has not reached its loop yet. It does not mean that `body` has installed its
    // hook.
    id_ = known.get();
  }
  HookThread(const HookThread&) = delete;
  HookThread& operator=(const HookThread&) = delete;
  // WM_QUIT makes GetMessageW return 0, which ends the loop in `body`. The join then waits until
  // `body` has returned, so what it wrote can be read afterwards.
  ~HookThread() {
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    thread_.join();
  }

 private:
  std::thread thread_;
  DWORD id_ = 0;
};

void send(const std::vector<Stroke>& strokes) {
  std::vector<INPUT> inputs;
  for (const auto& stroke : strokes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(stroke.key);
    input.ki.dwFlags = stroke.up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  // SendInput returns how many events it inserted, so a smaller number means that some were
  // blocked.
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
}

// Sends the strokes one by one, then the marker, and answers what the observer saw before it.
std::vector<Stroke> observe(const std::vector<Stroke>& strokes) {
  {
    std::lock_guard lock(seen_mutex);
    seen.clear();
  }
  for (const auto& stroke : strokes) send({stroke});
  send({{marker_key, false}, {marker_key, true}});
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(seen_mutex);
      // The marker's release is the last event sent, so once it is seen the earlier strokes have
      // had their turn. For Tab down, Tab up, F24 down, F24 up the answer is the two Tab strokes:
      // the copy stops at the F24 release and the filter drops the F24 press.
      const auto marker = std::find(seen.begin(), seen.end(), Stroke{marker_key, true});
      if (marker != seen.end()) {
        std::vector<Stroke> before;
        std::copy_if(seen.begin(), marker, std::back_inserter(before),
                     [](const Stroke& s) { return s.key != marker_key; });
        return before;
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  ADD_FAILURE() << "the observer never saw the marker key";
  return {};
}

// Presses the keys in order and releases them in reverse.
std::vector<Stroke> chord(std::initializer_list<DWORD> keys) {
  std::vector<Stroke> strokes;
  for (DWORD key : keys) strokes.push_back({key, false});
  // Ctrl, Shift, Esc gives Ctrl down, Shift down, Esc down, Esc up, Shift up, Ctrl up.
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) strokes.push_back({*key, true});
  return strokes;
}

// Drops both the press and the release of `key`. With 0 nothing is dropped, as no stroke here has
// key 0.
std::vector<Stroke> without(std::vector<Stroke> strokes, DWORD key) {
  std::erase_if(strokes, [&](const Stroke& s) { return s.key == key; });
  return strokes;
}

class KeyboardHook : public ::testing::Test {
 protected:
  void SetUp() override {
    observer_ = std::make_unique<HookThread>([] {
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, observer_hook, GetModuleHandleW(nullptr), 0);
      MSG message;
      while (hook && GetMessageW(&message, nullptr, 0, 0) > 0) {
      }
      if (hook) UnhookWindowsHookEx(hook);
    });
    // The call blocks in its message loop while the hook is installed, so `returned_` is set only
    // after the loop has ended.
    focus_lock_ = std::make_unique<HookThread>([this] { returned_ = run_keyboard_hook(locked_); });
    // The hook is in place once the Applications key stops reaching the observer.
    locked_ = true;
    bool swallowing = false;
    for (int attempt = 0; attempt < 100 && !swallowing; ++attempt) {
      swallowing = observe(chord({VK_APPS})).empty();
      if (!swallowing) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(swallowing) << "no key ever reached the focus-lock hook";
  }
  // The focus-lock thread writes `returned_` and reads `locked_`, so it is joined while the
  // fixture still exists. Resetting a pointer that a test has already reset does nothing.
  void TearDown() override {
    focus_lock_.reset();
    observer_.reset();
  }

  // Atomic, because tests switch it while the hook's thread is reading it.
  std::atomic<bool> locked_{false};
  // A plain bool is enough because it is read only after the hook's thread has been joined.
  bool returned_ = false;
  std::unique_ptr<HookThread> observer_;
  std::unique_ptr<HookThread> focus_lock_;
};

struct HookCase {
  const char* keys;
  std::vector<Stroke> strokes;
  DWORD swallowed;  // 0 when every stroke passes
};

// For Ctrl+Esc with VK_ESCAPE swallowed, four strokes are sent and the observer must see just Ctrl
// down and Ctrl up. A release that slipped through without its press would fail the comparison
// too.
void expect_verdicts(const std::vector<HookCase>& cases) {
  for (const auto& row : cases) {
    EXPECT_EQ(observe(row.strokes), without(row.strokes, row.swallowed)) << row.keys;
  }
}

TEST_F(KeyboardHook, SwallowsWindowsKeysAndCtrlEscOnDownAndUpWhileLocked) {
  expect_verdicts({
      {"Ctrl+Esc", chord({VK_CONTROL, VK_ESCAPE}), VK_ESCAPE},
      {"Ctrl+Shift+Esc", chord({VK_CONTROL, VK_SHIFT, VK_ESCAPE}), VK_ESCAPE},
      {"Left Windows", chord({VK_LWIN}), VK_LWIN},
      {"Right Windows", chord({VK_RWIN}), VK_RWIN},
      {"Applications", chord({VK_APPS}), VK_APPS},
      {"Tab", chord({VK_TAB}), 0},
      {"Shift+Tab", chord({VK_SHIFT, VK_TAB}), 0},
      {"Ctrl+Tab", chord({VK_CONTROL, VK_TAB}), 0},
      {"F4", chord({VK_F4}), 0},
      {"Esc", chord({VK_ESCAPE}), 0},
      {"letter A", chord({'A'}), 0},
  });
}

TEST_F(KeyboardHook, SwallowsAltChordsWhileLocked) {
  // The probe runs unlocked so that Tab reaches the observer, which notes whether the system
  // flagged it as pressed with Alt. The mark is global, so it is cleared first.
  locked_ = false;
  alt_marked = false;
  observe(chord({VK_MENU, VK_TAB}));
  locked_ = true;
  if (!alt_marked) GTEST_SKIP() << "this system never sets LLKHF_ALTDOWN on injected keys";
  expect_verdicts({
      {"Alt+Tab", chord({VK_MENU, VK_TAB}), VK_TAB},
      {"Alt+Shift+Tab", chord({VK_MENU, VK_SHIFT, VK_TAB}), VK_TAB},
      {"Alt+F4", chord({VK_MENU, VK_F4}), VK_F4},
      {"Alt+Esc", chord({VK_MENU, VK_ESCAPE}), VK_ESCAPE},
      {"Alt+A", chord({VK_MENU, 'A'}), 0},
  });
}

// The hook stays installed here; clearing the flag alone must let through the chords it would
// swallow while locked.
TEST_F(KeyboardHook, PassesEveryKeyWhenUnlocked) {
  locked_ = false;
  for (const auto& strokes : {chord({VK_MENU, VK_TAB}), chord({VK_LWIN}), chord({VK_APPS}),
                              chord({VK_CONTROL, VK_ESCAPE})}) {
    EXPECT_EQ(observe(strokes), strokes);
  }
}

TEST_F(KeyboardHook, OneHookPerProcessAndTheLoopEndsOnQuit) {
  const std::atomic<bool> other{true};
  EXPECT_FALSE(run_keyboard_hook(other)) << "a second hook while the first runs";
  // Joins the first hook's thread, which makes `returned_` final before it is read.
  focus_lock_.reset();
  EXPECT_TRUE(returned_);
}

}  // namespace
}  // namespace lumor::platform
