// Says whether a compositing manager runs on the X display: prints "owned" when the screen's
// _NET_WM_CM_S<n> selection has an owner, "none" when not. Exit status 1 without a display.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "cmowner: cannot open the display\n");
    xcb_disconnect(c);
    return 1;
  }
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  bool owned = false;
  if (atom != nullptr) {
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
  }
  std::puts(owned ? "owned" : "none");
  xcb_disconnect(c);
  return 0;
}
