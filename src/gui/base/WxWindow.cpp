#include "gui/base/WxWindow.h"

#include "gui/base/WindowStyle.h"
#include "gui/base/X11ErrorTrap.h"

#include <wx/windowid.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

// How the style table reads an X11 host window:
// - Attributes are read only from a top-level window (a child of the root, or
//   a window the window manager manages, i.e. one with WM_STATE). A plug-in
//   host passes an embedded child window, whose attribute query therefore
//   counts as failed: style 0, and the class is not read.
// - Close box: WM_DELETE_WINDOW among WM_PROTOCOLS. Collapse box and zooms:
//   _NET_WM_ALLOWED_ACTIONS (minimise, maximise horizontally/vertically).
//   Resizable: WM_NORMAL_HINTS without equal minimum and maximum sizes. In the
//   window menu: not skipping the taskbar (_NET_WM_STATE).
// - Class: the first _NET_WM_WINDOW_TYPE. Utility is a floating window;
//   toolbar and menu the system-wide utility class; splash the simple class;
//   tooltip and notification the help class; normal (also when the property
//   is absent, as the window-manager conventions say) a document window;
//   anything else no class flags. A property of the wrong format is a failed
//   class query.

namespace hx {

namespace {

// At most this many atoms are read from a list property of the host's window.
constexpr long kMaxAtoms = 64;
// At most this many bytes of the host window's title become the name.
constexpr long kMaxTitleBytes = 4096;

Display* hostDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return GDK_DISPLAY_XDISPLAY(display);
}

Window toXWindow(void* nativeWindow)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
}

bool readAtoms(Display* display, Window window, char const* name, Atom type, std::vector<Atom>& atoms, bool& present)
{
    atoms.clear();
    present = false;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, kMaxAtoms, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) != Success) {
        return false;
    }
    bool ok = true;
    if (actualType == None) {
        ok = true;
    } else if (actualType != type || actualFormat != 32) {
        ok = false;
    } else {
        present = true;
        Atom const* values = reinterpret_cast<Atom const*>(data);
        atoms.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return ok;
}

bool contains(std::vector<Atom> const& atoms, Display* display, char const* name)
{
    Atom atom = XInternAtom(display, name, False);
    for (Atom a : atoms) {
        if (a == atom) {
            return true;
        }
    }
    return false;
}

bool isTopLevel(Display* display, Window window)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &childCount) == 0) {
        return false;
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (parent == root) {
        return true;
    }
    std::vector<Atom> ignored;
    bool present = false;
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    return readAtoms(display, window, "WM_STATE", wmState, ignored, present) && present;
}

unsigned int readAttributes(Display* display, Window window)
{
    unsigned int attributes = 0;
    Atom* protocols = nullptr;
    int protocolCount = 0;
    if (XGetWMProtocols(display, window, &protocols, &protocolCount) != 0) {
        Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        for (int i = 0; i < protocolCount; ++i) {
            if (protocols[i] == deleteWindow) {
                attributes |= WindowStyle::kAttributeCloseBox;
            }
        }
        XFree(protocols);
    }
    std::vector<Atom> atoms;
    bool present = false;
    if (readAtoms(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM, atoms, present) && present) {
        if (contains(atoms, display, "_NET_WM_ACTION_MINIMIZE")) {
            attributes |= WindowStyle::kAttributeCollapseBox;
        }
        if (contains(atoms, display, "_NET_WM_ACTION_MAXIMIZE_HORZ")) {
            attributes |= WindowStyle::kAttributeHorizontalZoom;
        }
        if (contains(atoms, display, "_NET_WM_ACTION_MAXIMIZE_VERT")) {
            attributes |= WindowStyle::kAttributeVerticalZoom;
        }
    }
    XSizeHints hints{};
    long supplied = 0;
    bool fixedSize = XGetWMNormalHints(display, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0 &&
                     (hints.flags & PMaxSize) != 0 && hints.min_width == hints.max_width &&
                     hints.min_height == hints.max_height;
    if (!fixedSize) {
        attributes |= WindowStyle::kAttributeResizable;
    }
    if (!(readAtoms(display, window, "_NET_WM_STATE", XA_ATOM, atoms, present) && present &&
          contains(atoms, display, "_NET_WM_STATE_SKIP_TASKBAR"))) {
        attributes |= WindowStyle::kAttributeInWindowMenu;
    }
    return attributes;
}

bool readClass(Display* display, Window window, int& windowClass)
{
    std::vector<Atom> types;
    bool present = false;
    if (!readAtoms(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, types, present)) {
        return false;
    }
    if (!present || types.empty()) {
        windowClass = WindowStyle::kClassDocument;
        return true;
    }
    struct Row
    {
        char const* type;
        int windowClass;
    };
    static Row const rows[] = {
        {"_NET_WM_WINDOW_TYPE_UTILITY", WindowStyle::kClassFloating},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowStyle::kClassUtility},
        {"_NET_WM_WINDOW_TYPE_MENU", WindowStyle::kClassUtility},
        {"_NET_WM_WINDOW_TYPE_SPLASH", WindowStyle::kClassSimple},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowStyle::kClassHelp},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowStyle::kClassHelp},
        {"_NET_WM_WINDOW_TYPE_NORMAL", WindowStyle::kClassDocument},
    };
    windowClass = -1;
    for (Row const& row : rows) {
        if (types.front() == XInternAtom(display, row.type, False)) {
            windowClass = row.windowClass;
            break;
        }
    }
    return true;
}

wxString readTitle(Display* display, Window window)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    wxString title;
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, kMaxTitleBytes / 4, False,
                           utf8, &actualType, &actualFormat, &count, &remaining, &data) == Success &&
        actualType == utf8 && actualFormat == 8 && data != nullptr) {
        title = wxString::FromUTF8(reinterpret_cast<char const*>(data), count);
    } else {
        if (data != nullptr) {
            XFree(data);
            data = nullptr;
        }
        if (XGetWindowProperty(display, window, XA_WM_NAME, 0, kMaxTitleBytes / 4, False, XA_STRING, &actualType,
                               &actualFormat, &count, &remaining, &data) == Success &&
            actualType == XA_STRING && actualFormat == 8 && data != nullptr) {
            title = wxString(reinterpret_cast<char const*>(data), wxConvISO8859_1, count);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return title;
}

} // namespace

WxWindow::WxWindow(void* nativeWindow)
    : m_nativeWindow(nullptr)
    , m_isFloating(false)
    , m_adopted(false)
    , m_hostViewable(false)
    , m_hostGone(false)
    , m_reservedId(wxID_NONE)
{
    SetWindowHandle(nativeWindow);
}

WxWindow::~WxWindow()
{
    SetWindowHandle(nullptr);
    if (m_reservedId != wxID_NONE) {
        wxIdManager::UnreserveId(m_reservedId, 1);
    }
}

bool WxWindow::ProcessEvent(wxEvent& event)
{
    return wxNativeContainerWindow::ProcessEvent(event);
}

void WxWindow::AdoptAttributesFromNativeWindow()
{
    // The toolkit's window must exist inside the host's before the other
    // attributes can be stored on it.
    AdoptEventHandling();
    if (!m_adopted) {
        return;
    }
    AdoptWindowStyle();
    AdoptWindowName();
    AdoptWindowId();
    AdoptVisibility();
}

void WxWindow::AdoptWindowStyle()
{
    m_isFloating = false;
    m_windowStyle = 0;
    Display* display = hostDisplay();
    if (display == nullptr || m_nativeWindow == nullptr) {
        return;
    }
    Window window = toXWindow(m_nativeWindow);
    bool attributesRead = false;
    unsigned int attributes = 0;
    bool classRead = false;
    int windowClass = -1;
    {
        X11ErrorTrap trap;
        attributesRead = isTopLevel(display, window);
        if (attributesRead) {
            attributes = readAttributes(display, window);
            classRead = readClass(display, window, windowClass);
        }
        if (trap.failed()) {
            attributesRead = false;
        }
    }
    WindowStyle style = WindowStyle::fromHostWindow(attributesRead, attributes, classRead, windowClass);
    // Stored only: nothing is applied to the host's window.
    m_windowStyle = style.style;
    m_isFloating = style.floating;
}

void WxWindow::AdoptWindowName()
{
    Display* display = hostDisplay();
    wxString name;
    if (display != nullptr && m_nativeWindow != nullptr) {
        X11ErrorTrap trap;
        name = readTitle(display, toXWindow(m_nativeWindow));
        if (trap.failed()) {
            name.clear();
        }
    }
    SetName(name);
}

void WxWindow::AdoptWindowId()
{
    if (m_reservedId != wxID_NONE) {
        wxIdManager::UnreserveId(m_reservedId, 1);
    }
    m_reservedId = wxIdManager::ReserveId(1);
    SetId(m_reservedId);
}

void WxWindow::AdoptVisibility()
{
    Display* display = hostDisplay();
    m_hostViewable = false;
    if (display != nullptr && m_nativeWindow != nullptr) {
        X11ErrorTrap trap;
        XWindowAttributes attributes{};
        m_hostViewable = XGetWindowAttributes(display, toXWindow(m_nativeWindow), &attributes) != 0 &&
                         attributes.map_state == IsViewable;
        if (trap.failed()) {
            m_hostViewable = false;
        }
    }
    Show(m_hostViewable);
}

void WxWindow::AdoptEventHandling()
{
    if (m_adopted || m_nativeWindow == nullptr || hostDisplay() == nullptr) {
        return;
    }
    bool created = false;
    {
        X11ErrorTrap trap;
        created = Create(static_cast<wxNativeContainerWindowId>(toXWindow(m_nativeWindow)));
        if (trap.failed()) {
            created = false;
        }
    }
    m_adopted = created && m_widget != nullptr;
}

bool WxWindow::IsHostGone()
{
    if (m_hostGone || !m_adopted) {
        return m_hostGone;
    }
    // The toolkit hears of a destroyed host window only when it next runs
    // its events; a host may call us before that.
    Display* display = hostDisplay();
    if (display != nullptr) {
        X11ErrorTrap trap;
        XWindowAttributes attributes{};
        bool const exists = XGetWindowAttributes(display, toXWindow(m_nativeWindow), &attributes) != 0;
        if (trap.failed() || !exists) {
            m_hostGone = true;
        }
    }
    return m_hostGone;
}

void WxWindow::OnNativeDestroyed()
{
    // The host destroyed its window, and with it ours inside it and every
    // window of the editor's panel. The toolkit's own reaction deletes this
    // object, and the panel's windows with it, from inside its event filter,
    // under the editor's feet. Instead the editor sees IsHostGone() and lets
    // go of us on its own terms: its panel moves back to its hidden frame
    // (where the toolkit makes its windows anew) and this object is deleted.
    m_hostGone = true;
}

unsigned long WxWindow::GetOwnXWindow() const
{
    GdkWindow* own = m_widget != nullptr ? gtk_widget_get_window(m_widget) : nullptr;
    return own != nullptr ? static_cast<unsigned long>(GDK_WINDOW_XID(own)) : 0;
}

void WxWindow::SetWindowHandle(void* nativeWindow)
{
    if (nativeWindow != nullptr) {
        if (m_adopted) {
            return;
        }
        m_nativeWindow = nativeWindow;
        AdoptAttributesFromNativeWindow();
        return;
    }
    if (!m_adopted) {
        return;
    }
    // Move our own native window out of the host's before letting go: the host
    // destroys its window after the editor is closed, and a toolkit window left
    // inside it would be destroyed underneath us. When the host's window is
    // gone already, ours went with it: there is nothing left to move, and
    // every request about it fails harmlessly inside the trap.
    X11ErrorTrap trap;
    bool const gone = IsHostGone();
    Hide();
    GdkWindow* own = m_widget != nullptr ? gtk_widget_get_window(m_widget) : nullptr;
    if (own != nullptr && !gone && !gdk_window_is_destroyed(own)) {
        gdk_window_reparent(own, gdk_get_default_root_window(), 0, 0);
    }
    gdk_display_sync(gdk_display_get_default());
    m_adopted = false;
}

} // namespace hx
