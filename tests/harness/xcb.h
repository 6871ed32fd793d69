#pragma once
// xcb for the tests and the benchmarks: this application's connection, and replies held so that
// they are freed however the caller leaves.
#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace xcb {

// The application's X connection; nullptr on another platform.
inline xcb_connection_t* Connection() {
  auto* x11 =
      qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// A reply xcb allocated (with malloc), freed with it. Empty when the request failed.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Holds a reply: auto tree = xcb::Hold(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
template <typename T>
Reply<T> Hold(T* reply) {
  return Reply<T>(reply);
}

// An atom by name; XCB_NONE when the server gave none.
inline xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
  const auto reply = Hold(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : XCB_NONE;
}

}  // namespace xcb
