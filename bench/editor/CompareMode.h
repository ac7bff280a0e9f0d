#pragma once

#include <string>
#include <sys/types.h>

namespace hxbench {

struct CompareOptions
{
    std::string swiveloModule;
    // Empty: the reference plug-in's file from its Debian package, where installed.
    std::string referenceModule;
    int runs = 5;
    double seconds = 10.0;
    double baselineSeconds = 5.0;
    pid_t server = 0;
    std::string dumpDirectory;
    // How the bench was started, for the report.
    std::string command;
};

// Swivelo's editor beside a reference plug-in's (Ping Pong Pan: an OpenGL
// editor inside the host's process), each run a fresh host of each in turn.
// Prints the figures with their goals and the ratio Swivelo / reference,
// then the same as rows of a markdown table.
int runCompare(CompareOptions const& options);

// One run in a fresh host process; `subject` is "swivelo" or "reference".
int runCompareChild(std::string const& subject, std::string const& module, double seconds, double baselineSeconds,
                    pid_t server);

} // namespace hxbench
