/*
 * Forwards each pointer request to the pointer layer current at the time of the call, after
 * turning window client positions into screen positions.
 */
#include "gui/base/Mouse.h"

#include "platform/pointer/PointerLayer.h"
#include "platform/pointer/PointerLayers.h"

#include <wx/window.h>

namespace hx {

PointerLayer& Mouse::layer()
{
    // Fetched anew on each call rather than held, so no layer is kept between calls.
    return PointerLayers::current();
}

void Mouse::hideCursor()
{
    layer().hide();
}

void Mouse::resetCursor()
{
    layer().show();
}

void Mouse::beginRelative(wxWindow* window, wxPoint clientPosition)
{
    // The layer works in screen coordinates, so the client position is converted through the
    // window first.
    wxPoint screen = window->ClientToScreen(clientPosition);
    layer().beginRelative(PointerPoint{screen.x, screen.y});
}

wxPoint Mouse::readMotion(wxWindow* window, wxPoint clientPosition)
{
    wxPoint screen = window->ClientToScreen(clientPosition);
    PointerPoint delta = layer().readMotion(PointerPoint{screen.x, screen.y});
    return wxPoint(delta.x, delta.y);
}

void Mouse::endRelative()
{
    layer().endRelative();
}

} // namespace hx
