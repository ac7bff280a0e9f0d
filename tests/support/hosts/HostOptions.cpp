/*
 * Parses the command line as flag and value pairs into the fields, keeping the defaults for flags
 * not given; a flag given twice keeps its last value. usage gives the text printed beside a parse
 * error.
 */
#include "support/hosts/HostOptions.h"

#include <algorithm>
#include <cstdlib>

namespace hxtest {

bool HostOptions::parse(int argc, char const* const* argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        // Every flag takes a value: a trailing flag with nothing after it fails, naming the flag.
        if (i + 1 >= argc) {
            error = "no value after " + arg;
            return false;
        }
        std::string const value = argv[++i];
        if (arg == "--module") {
            module = value;
        } else if (arg == "--module2") {
            module2 = value;
        } else if (arg == "--scenario") {
            scenario = value;
        } else if (arg == "--drag-ms") {
            // atoi gives 0 for text that is not a number, and negatives are raised to 0: "abc" and
            // "-5" both become 0.
            dragMilliseconds = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--load" && (value == "deepbind" || value == "normal")) {
            deepBind = value == "deepbind";
        } else if (arg == "--dialog" && (value == "modal" || value == "modeless")) {
            modal = value == "modal";
        } else if (arg == "--out") {
            outDir = value;
        } else if (arg == "--cross") {
            crossFile = value;
        } else {
            error = "unknown argument " + arg + " " + value;
            return false;
        }
    }
    // Only --module is required; the scenario name is not checked here.
    if (module.empty()) {
        error = "no --module";
        return false;
    }
    return true;
}

char const* HostOptions::usage()
{
    return "--module PATH [--module2 PATH] [--scenario "
           "editor|two-instances|two-bundles|exit-with-editor|open-close|comes-back|signal-storm|close-with-menu|"
           "fork-exit|close-while-attaching|closed-descriptors|close-in-time-query|table] [--drag-ms N] [--load "
           "deepbind|normal] [--dialog modal|modeless] [--out DIR] [--cross FILE]";
}

} // namespace hxtest
