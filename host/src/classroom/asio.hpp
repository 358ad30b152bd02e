#pragma once
// One place for the Asio and Beast includes of the room.
#include <utility>  // before asio: boost 1.74 misses it in awaitable.hpp
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace lumor::classroom {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

// Completion token for coroutines that look at the error instead of catching it.
inline auto awaitable_into(error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

}  // namespace lumor::classroom
