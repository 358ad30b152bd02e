#pragma once
// A file of the tree as the GIO stream the web view reads a response from: each read decodes the next
// piece straight into the web view's buffer, so no read is longer than one buffer's worth of work.
#include <gio/gio.h>

#include "framework/assets/brotli_stream.hpp"

namespace lumor::fw::gtk {

// A new stream (one reference, the caller's) that owns `reader`; a damaged file fails the read.
GInputStream* reader_input_stream(BrotliReader reader);

}  // namespace lumor::fw::gtk
