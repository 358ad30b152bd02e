#pragma once
// A web view inside a window. Its script evaluation may be requested from any thread.
#include <memory>
#include <string>

namespace lumor::fw {

class Window;

class Webview {
 public:
  virtual ~Webview() = default;
  virtual const std::string& label() const = 0;
  // The window whose one web view this is; nothing for a web view that is not a window's own.
  virtual std::shared_ptr<Window> window() const = 0;
  // Runs script in the page; thread-safe, never waits for the page.
  virtual void evaluate_script(std::string script) = 0;
  // Whether the page currently shown is served by the app from its embedded tree.
  virtual bool is_local() const = 0;
};

}  // namespace lumor::fw
