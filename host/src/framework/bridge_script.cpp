/*
 * Builds the script that gives a page window.__LUMOR_HOST__: listen registers a handler under a
 * number by way of invoke, and __dispatch passes messages to it by that number.
 */
#include "framework/bridge_script.hpp"

namespace lumor::fw {

std::string bridge_script(std::string_view transport) {
  std::string script = R"JS((function () {
  if (window.__LUMOR_HOST__) return;
  const send = )JS";
  // Becomes the value of `send`, so it must be a JavaScript expression for a function taking one {
  // cmd, args } object.
  script += transport;
  // listen stores the handler before calling the host, so a message that beats the reply still
  // finds it; a rejected call removes it again.
  script += R"JS(;
  const handlers = new Map();
  let nextHandler = 1;
  const host = {
    invoke(cmd, args) {
      return send({ cmd: String(cmd), args: args === undefined || args === null ? {} : args });
    },
    async listen(event, handler) {
      const id = nextHandler++;
      handlers.set(id, handler);
      try {
        await host.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
      } catch (error) {
        handlers.delete(id);
        throw error;
      }
      return () => {
        if (!handlers.delete(id)) return;
        host.invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
      };
    },
    __dispatch(id, message) {
      const handler = handlers.get(id);
      if (handler) handler(message);
    },
  };
  Object.defineProperty(window, '__LUMOR_HOST__', { value: Object.freeze(host) });
})();
)JS";
  return script;
}

}  // namespace lumor::fw
