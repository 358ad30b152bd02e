#pragma once
// One call from the page: a command name, JSON arguments and a one-shot responder.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "framework/app.hpp"
#include "framework/json.hpp"
#include "framework/page_message.hpp"

namespace lumor::fw {

class Webview;

// Answers the page exactly once, from any thread; later answers are ignored.
class Responder {
 public:
  using Reply = std::function<void(bool resolved, Json value)>;

  Responder() = default;
  explicit Responder(Reply reply) : state_(std::make_shared<State>(std::move(reply))) {}

  void resolve(Json value) const { answer(true, std::move(value)); }
  void reject(Json value) const { answer(false, std::move(value)); }
  bool answered() const { return !state_ || state_->answered.load(); }

 private:
  struct State {
    explicit State(Reply r) : reply(std::move(r)) {}
    Reply reply;
    std::atomic<bool> answered{false};
  };
  void answer(bool resolved, Json value) const {
    if (state_ && !state_->answered.exchange(true)) state_->reply(resolved, std::move(value));
  }
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;
  Json args = Json::object();
  std::shared_ptr<Webview> webview;
  AppHandle app;
  Responder responder;
  // Where the page's text gave a key twice inside `args`.
  RepeatedKeys repeated_keys;
};

}  // namespace lumor::fw
