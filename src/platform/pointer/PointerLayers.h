#pragma once

namespace hx {

class PointerLayer;

// The process's pointer layer: the one the display offers (X11 with XFixes
// and a warp), made on first use, or one installed in its place (tests
// install a fake). Toolkit thread only.
class PointerLayers
{
public:
    // Toolkit thread. The installed layer, else the display's own (made on
    // first use; a layer that does nothing when the display is not X11).
    static PointerLayer& current();
    // Toolkit thread. Installs `layer` (not owned; null goes back to the
    // display's own) and returns the one installed before (null for the
    // display's own).
    static PointerLayer* install(PointerLayer* layer);
};

} // namespace hx
