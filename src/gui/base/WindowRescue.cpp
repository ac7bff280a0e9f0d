#include "gui/base/WindowRescue.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace hx {

bool WindowRescue::moveToRoot(std::string const& displayName, unsigned long window)
{
    if (window == 0) {
        return false;
    }
    // XCB, not Xlib: Xlib's error handler is one for the whole process, and
    // the toolkit's, called from this thread, would end the host on a
    // BadWindow. XCB hands each error back to the request that caused it.
    xcb_connection_t* const connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        return false;
    }
    xcb_window_t const ours = static_cast<xcb_window_t>(window);
    bool moved = false;
    xcb_query_tree_reply_t* const tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, ours), nullptr);
    if (tree != nullptr) {
        xcb_window_t const root = tree->root;
        std::free(tree);
        // Unmapped first: mapped on the root, it would flash up as a
        // top-level of its own and a window manager would take it over.
        xcb_generic_error_t* const unmapError =
            xcb_request_check(connection, xcb_unmap_window_checked(connection, ours));
        xcb_generic_error_t* const reparentError =
            xcb_request_check(connection, xcb_reparent_window_checked(connection, ours, root, 0, 0));
        moved = unmapError == nullptr && reparentError == nullptr;
        std::free(unmapError);
        std::free(reparentError);
    }
    xcb_disconnect(connection);
    return moved;
}

} // namespace hx
