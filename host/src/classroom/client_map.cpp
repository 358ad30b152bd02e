/*
 * Keeps the count of places taken in a room and the senders of its registered clients, all under
 * one mutex. A connection first gets a slot from admit, then trades it for an entry or gives it
 * back when the slot is destroyed.
 */
#include "classroom/client_map.hpp"

namespace lumor::classroom {

HandshakeSlot::~HandshakeSlot() {
  if (clients_) clients_->give_back_slot();
}

std::optional<HandshakeSlot> ClientMap::admit() {
  std::lock_guard lock(mutex_);
  // Handshakes count too: with 58 registered and 2 handshaking, the next connection is refused.
  if (closed_ || entries_.size() + handshaking_ >= MAX_CLIENTS) return std::nullopt;
  ++handshaking_;
  // Moving the temporary into the optional empties its pointer, so its destructor neither gives
  // the place back nor locks the mutex held here.
  return HandshakeSlot(shared_from_this());
}

void ClientMap::give_back_slot() {
  std::lock_guard lock(mutex_);
  --handshaking_;
}

bool ClientMap::register_client(HandshakeSlot slot, const std::string& id, OutgoingSender sender) {
  // Disarms the slot's destructor, which would otherwise lower the count a second time.
  slot.clients_.reset();
  std::lock_guard lock(mutex_);
  --handshaking_;
  if (closed_) return false;
  auto [entry, inserted] = entries_.try_emplace(id, std::move(sender));
  // try_emplace leaves the sender unmoved when the id exists, so it can still be assigned; that
  // closes the replaced queue.
  if (!inserted) entry->second = std::move(sender);
  return true;
}

void ClientMap::unregister_client(const std::string& id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

void ClientMap::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  entries_.clear();
}

std::size_t ClientMap::registered() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t send_to_clients(ClientMap& clients, const std::optional<std::string>& to, const std::string& text) {
  WriterWakeups wakeups;  // declared before the lock: the writers are woken once it is released
  std::lock_guard lock(clients.mutex_);
  std::size_t count = 0;
  for (auto& [id, sender] : clients.entries_) {
    if (to && id != *to) continue;
    if (sender.push(text, wakeups)) ++count;
  }
  return count;
}

}  // namespace lumor::classroom
