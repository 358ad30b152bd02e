#pragma once
// Signal handlers that reach a C++ object through a weak reference, so a signal that arrives after
// the object is gone finds nothing instead of a dangling pointer.
#include <glib-object.h>

#include <memory>

namespace lumor::fw::gtk {

template <class T>
gulong connect_weak(gpointer instance, const char* signal, GCallback callback, const std::weak_ptr<T>& target,
                    bool after = false) {
  return g_signal_connect_data(
      instance, signal, callback, new std::weak_ptr<T>(target),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<T>*>(data); },
      after ? G_CONNECT_AFTER : GConnectFlags(0));
}

template <class T>
std::shared_ptr<T> signal_target(gpointer data) {
  return static_cast<std::weak_ptr<T>*>(data)->lock();
}

}  // namespace lumor::fw::gtk
