#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace platform {

/// Awaited operations on these yield their error code and results as a tuple, never throwing.
using AwaitTuple = boost::asio::as_tuple_t<boost::asio::use_awaitable_t<>>;

/// A connection's socket, bound to the one event loop that serves it.
using Socket = AwaitTuple::as_default_on_t<
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>>;
using Acceptor = AwaitTuple::as_default_on_t<boost::asio::ip::tcp::acceptor>;
using Timer = AwaitTuple::as_default_on_t<boost::asio::steady_timer>;

}  // namespace platform
