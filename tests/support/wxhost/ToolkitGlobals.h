#pragma once

#include <string>
#include <vector>

namespace hxtest {

// The toolkit's global data as a host that links wxWidgets holds it: an
// executable that uses a global of the toolkit directly keeps its own copy
// (a copy relocation), which the toolkit libraries use too, while the
// library's original stays as it was at load. A module loaded with
// RTLD_DEEPBIND binds to the originals.
class ToolkitGlobals
{
public:
    struct Global
    {
        char const* library;
        char const* symbol;
    };

    // The globals the editor's code reaches: the file-name converter, the
    // application object, the assert handler, the main thread's id, the
    // null bitmap and colour.
    static std::vector<Global> const& watched();

    // The address every module that binds normally uses.
    static void* liveCopy(Global const& global);
    // The library's own, never-initialised original; null when the library
    // is not loaded or does not define it.
    static void* libraryCopy(Global const& global);

    // Which of the watched globals the host holds copies of.
    static std::vector<std::string> copiedIntoHost();

    // The library's original application pointer: non-null only if a module
    // started a second toolkit on the originals.
    static void* libraryApplication();
};

} // namespace hxtest
