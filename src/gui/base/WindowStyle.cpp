/*
 * Translates what a host window reports about itself into toolkit frame style flags in two stages:
 * first one attribute flag chosen by priority, then the flags for its class.
 */
#include "gui/base/WindowStyle.h"

#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

namespace hx {

WindowStyle WindowStyle::fromHostWindow(bool attributesRead, unsigned int attributes, bool classRead, int windowClass)
{
    WindowStyle result{0, false};
    if (!attributesRead) {
        return result;
    }
    // Only the first matching row in this order counts. For example, attributes 0x18 (collapse box
    // and resizable) give wxMINIMIZE_BOX alone, without wxRESIZE_BORDER.
    if ((attributes & kAttributeCollapseBox) != 0) {
        result.style |= wxMINIMIZE_BOX;
    } else if ((attributes & (kAttributeHorizontalZoom | kAttributeVerticalZoom)) != 0) {
        result.style |= wxMAXIMIZE_BOX;
    } else if ((attributes & kAttributeResizable) != 0) {
        result.style |= wxRESIZE_BORDER;
    } else if ((attributes & kAttributeCloseBox) != 0) {
        result.style |= wxCLOSE_BOX;
    }
    if (!classRead) {
        return result;
    }
    // Class flags are added to the attribute flag. Only kClassFloating sets floating, and an
    // unknown class adds nothing.
    switch (windowClass) {
    case kClassUtility:
        result.style |= wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW;
        break;
    case kClassFloating:
        result.style |= wxFRAME_TOOL_WINDOW;
        result.floating = true;
        break;
    case kClassSimple:
        result.style |= wxNO_BORDER | wxFRAME_TOOL_WINDOW;
        break;
    case kClassPlain:
        result.style |= wxFRAME_TOOL_WINDOW;
        break;
    case kClassHelp:
        result.style |= wxNO_BORDER | wxPOPUP_WINDOW;
        break;
    case kClassDrawer:
        result.style |= wxFRAME_DRAWER;
        break;
    case kClassDocument:
        // A document window gains a caption and system menu only when the in-window-menu bit is
        // set.
        if ((attributes & kAttributeInWindowMenu) != 0) {
            result.style |= wxCAPTION | wxSYSTEM_MENU;
        }
        break;
    default:
        break;
    }
    return result;
}

} // namespace hx
