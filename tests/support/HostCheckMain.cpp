// The host-level table (HostCheck) as a program of its own, so that a test
// can run it in a child process set up as a host sets one up:
//
//   swivelo-host-check --module PATH [--older-toolkit] [--out DIR] [--cross FILE]
//
// --older-toolkit  loads GTK 2 into the process before the module, as a host
//                  whose windows or control surfaces are GTK 2 does
// --out DIR        writes what the table recorded: DIR/bank.chunk,
//                  DIR/program.chunk and DIR/reads.txt
// --cross FILE     also loads a bank chunk that another process saved and
//                  checks that it comes back byte for byte
//
// Prints one line per row and exits 0 when every row passed, 1 when one
// failed, 2 for a bad command line, 3 when GTK 2 cannot be loaded.

#include "support/HostCheck.h"
#include "support/VstModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage(char const* program)
{
    std::fprintf(stderr, "usage: %s --module PATH [--older-toolkit] [--out DIR] [--cross FILE]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string modulePath;
    std::string outDir;
    std::string crossFile;
    bool olderToolkit = false;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        bool const hasValue = i + 1 < argc;
        if (arg == "--module" && hasValue) {
            modulePath = argv[++i];
        } else if (arg == "--out" && hasValue) {
            outDir = argv[++i];
        } else if (arg == "--cross" && hasValue) {
            crossFile = argv[++i];
        } else if (arg == "--older-toolkit") {
            olderToolkit = true;
        } else {
            return usage(argv[0]);
        }
    }
    if (modulePath.empty()) {
        return usage(argv[0]);
    }
    if (olderToolkit && dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        std::fprintf(stderr, "GTK 2 cannot be loaded: %s\n", dlerror());
        return 3;
    }

    hxtest::VstModule module(modulePath);
    hxtest::HostCheck check(module);
    return check.runAndExchange(crossFile, outDir, std::cout) ? 0 : 1;
}
