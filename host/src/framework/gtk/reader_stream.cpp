/*
 * Wraps a BrotliReader in a GObject input stream, so GIO can pull decoded bytes from it. Both the
 * blocking and the pollable read end in one decode function, which writes straight into the
 * caller's buffer. The reader sits in an optional inside a C-allocated instance, so the init
 * function constructs it, the factory fills it and finalize destroys it; a read is valid only
 * after the factory has filled it.
 */
#include "framework/gtk/reader_stream.hpp"

#include <new>
#include <optional>

namespace {

struct LumorReaderStream {
  GInputStream parent;
  std::optional<lumor::fw::BrotliReader> reader;
};

struct LumorReaderStreamClass {
  GInputStreamClass parent_class;
};

void lumor_reader_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(LumorReaderStream, lumor_reader_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, lumor_reader_stream_pollable_init))

gssize decode_into(LumorReaderStream* stream, void* buffer, gsize count, GError** error) {
  // A successful read gives its byte count, where GIO takes 0 as the end of the stream; a failure
  // must set the error and return -1 together.
  auto read = stream->reader->read({static_cast<std::uint8_t*>(buffer), count});
  if (read) return static_cast<gssize>(*read);
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the embedded file is damaged");
  return -1;
}

gssize read_fn(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  return decode_into(reinterpret_cast<LumorReaderStream*>(stream), buffer, count, error);
}

gssize read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  return decode_into(reinterpret_cast<LumorReaderStream*>(stream), buffer, count, error);
}

// The next piece is always there to decode: reads never wait, so GIO reads on the caller's thread
// rather than handing each read to a thread of its own.
gboolean can_poll(GPollableInputStream*) { return TRUE; }
gboolean is_readable(GPollableInputStream*) { return TRUE; }

GSource* create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  // A zero timeout is due at once, so the pollable source built around it fires on the next main
  // loop pass. The new source holds its own reference to the child, hence the unref.
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

void lumor_reader_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = can_poll;
  iface->is_readable = is_readable;
  iface->read_nonblocking = read_nonblocking;
  iface->create_source = create_source;
}

void finalize(GObject* object) {
  // GObject frees the instance as raw memory and runs no C++ destructor, so the optional is
  // destroyed by hand before chaining up.
  reinterpret_cast<LumorReaderStream*>(object)->reader.~optional();
  G_OBJECT_CLASS(lumor_reader_stream_parent_class)->finalize(object);
}

void lumor_reader_stream_class_init(LumorReaderStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_fn;
  G_OBJECT_CLASS(klass)->finalize = finalize;
}

// GObject hands over zeroed memory, not a constructed optional; placement new makes it a real
// empty one that can later be filled.
void lumor_reader_stream_init(LumorReaderStream* stream) { new (&stream->reader) std::optional<lumor::fw::BrotliReader>(); }

}  // namespace

namespace lumor::fw::gtk {

GInputStream* reader_input_stream(BrotliReader reader) {
  auto* stream = static_cast<LumorReaderStream*>(g_object_new(lumor_reader_stream_get_type(), nullptr));
  stream->reader.emplace(std::move(reader));
  return G_INPUT_STREAM(stream);
}

}  // namespace lumor::fw::gtk
