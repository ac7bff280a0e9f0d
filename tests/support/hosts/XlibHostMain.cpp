// A test host written on Xlib alone, as hosts without a toolkit are: it
// loads the plug-in module with dlopen, makes its windows with Xlib, runs its
// own event loop and sends the editor idle from its main thread at 30 Hz.
// It runs one editor scenario (EditorScenario) and prints one line per
// check; the exit status is 0 when all passed.
//
//   swivelo-xlib-test-host --module PATH [--module2 PATH] --scenario NAME

#include "support/hosts/CheckLog.h"
#include "support/hosts/EditorScenario.h"
#include "support/hosts/HostOptions.h"
#include "support/hosts/XlibHostLoop.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    hxtest::HostOptions options;
    std::string error;
    if (!options.parse(argc, argv, error) || !hxtest::EditorScenario::knows(options.scenario)) {
        std::fprintf(stderr, "swivelo-xlib-test-host: %s\nusage: %s %s\n", error.c_str(), argv[0],
                     hxtest::HostOptions::usage());
        return 2;
    }
    hxtest::CheckLog log;
    hxtest::XlibHostLoop loop;
    if (!log.check(loop.isConnected(), "the host connects to the display", "XOpenDisplay failed")) {
        return 1;
    }
    {
        hxtest::EditorScenario scenario(loop, options, log);
        scenario.run();
    }
    return log.failures() > 0 ? 1 : 0;
}
