#include "platform/pointer/PointerLayers.h"

#include "platform/pointer/PlainPointerLayer.h"
#include "platform/pointer/X11PointerLayer.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace hx {

namespace {

PointerLayer* g_installed = nullptr;

// Made on first use and never deleted: at process exit the toolkit's display
// connection may already be closed, and a destructor showing the pointer
// through it would crash. The server drops a client's hides when its
// connection closes, so nothing stays hidden.
PointerLayer& displayLayer()
{
    static PointerLayer* layer = nullptr;
    if (layer == nullptr) {
        GdkDisplay* display = gdk_display_get_default();
        if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
            layer = new X11PointerLayer(gdk_x11_display_get_xdisplay(display));
        } else {
            layer = new PlainPointerLayer;
        }
    }
    return *layer;
}

} // namespace

PointerLayer& PointerLayers::current()
{
    return g_installed != nullptr ? *g_installed : displayLayer();
}

PointerLayer* PointerLayers::install(PointerLayer* layer)
{
    PointerLayer* previous = g_installed;
    g_installed = layer;
    return previous;
}

} // namespace hx
