#pragma once
// A room's map of client ids to outgoing queues, and its admission count.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "classroom/outgoing_queue.hpp"

namespace lumor::classroom {

inline constexpr std::size_t MAX_CLIENTS = 60;

class ClientMap;

// A place in the room held by a connection still in its handshake. Giving it back (by
// destruction) or turning it into a registration keeps registered + handshaking <= MAX_CLIENTS.
class HandshakeSlot {
 public:
  explicit HandshakeSlot(std::shared_ptr<ClientMap> clients) : clients_(std::move(clients)) {}
  HandshakeSlot(HandshakeSlot&&) noexcept = default;
  HandshakeSlot& operator=(HandshakeSlot&&) = delete;
  ~HandshakeSlot();

 private:
  friend class ClientMap;
  std::shared_ptr<ClientMap> clients_;
};

class ClientMap : public std::enable_shared_from_this<ClientMap> {
 public:
  // A slot when fewer than MAX_CLIENTS connections are registered or handshaking, and the room
  // has not stopped.
  std::optional<HandshakeSlot> admit();
  // Inserts (or replaces) the entry. False when the room has stopped: the sender is dropped.
  bool register_client(HandshakeSlot slot, const std::string& id, OutgoingSender sender);
  void unregister_client(const std::string& id);
  // Removes every entry, which closes every queue, and refuses later registrations.
  void close();
  std::size_t registered() const;

 private:
  friend class HandshakeSlot;
  friend std::size_t send_to_clients(ClientMap& clients, const std::optional<std::string>& to,
                                     const std::string& text);
  void give_back_slot();

  mutable std::mutex mutex_;
  std::unordered_map<std::string, OutgoingSender> entries_;
  std::size_t handshaking_ = 0;
  bool closed_ = false;
};

// Queues a copy of `text` for every registered client (or only for `to`); returns how many
// queues took it.
std::size_t send_to_clients(ClientMap& clients, const std::optional<std::string>& to, const std::string& text);

}  // namespace lumor::classroom
