#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace hx::test {

// The pixels the X server shows in `screenRect`, read over a connection of
// our own (the toolkit's screen device context keeps its first snapshot).
wxImage screenPixels(wxRect screenRect);

} // namespace hx::test
