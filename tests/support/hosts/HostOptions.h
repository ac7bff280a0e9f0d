#pragma once

#include <string>

namespace hxtest {

// The command line every test host takes:
//
//   --module PATH       the plug-in module (Swivelo.so)
//   --module2 PATH      a second copy of it (scenario two-bundles)
//   --scenario NAME     editor, two-instances, two-bundles, exit-with-editor,
//                       open-close, comes-back, signal-storm,
//                       close-with-menu, fork-exit, close-while-attaching,
//                       closed-descriptors, close-in-time-query (the wx
//                       host: table too)
//   --drag-ms N         scenario editor: also drag a waveform point for N ms
//   --load deepbind|normal   the wx host: RTLD_DEEPBIND or not
//   --dialog modal|modeless  the wx host: the dialog its windows live in
//   --out DIR, --cross FILE  the wx host's table scenario (HostCheck)
struct HostOptions
{
    std::string module;
    std::string module2;
    std::string scenario = "editor";
    int dragMilliseconds = 0;
    bool deepBind = true;
    bool modal = true;
    std::string outDir;
    std::string crossFile;

    // False, with why, for an unknown argument or a missing module.
    bool parse(int argc, char const* const* argv, std::string& error);
    static char const* usage();
};

} // namespace hxtest
