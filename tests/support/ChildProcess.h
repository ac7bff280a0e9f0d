#pragma once

#include <map>
#include <string>
#include <vector>

namespace hxtest {

// A program started as a child process, as a test starts a host: with
// changes to the test's own environment, its standard output and error
// gathered apart, and ended (by its own process id) once it runs past a
// bound, so a host whose main loop never ends fails its test instead of
// hanging it.
class ChildProcess
{
public:
    // Variables to set, or (null) to unset, in a copy of the environment.
    typedef std::map<std::string, char const*> Environment;

    struct Result
    {
        // Started, and ended by itself before the bound.
        bool ended = false;
        // Its exit code; 128 + the signal when a signal ended it; -1 when it
        // did not start.
        int status = -1;
        std::string out;
        // Standard error; why it could not start, when it did not.
        std::string err;
    };

    // arguments[0] is the program's path.
    static Result run(std::vector<std::string> const& arguments, Environment const& changes = Environment(),
                      int boundSeconds = 90);
};

} // namespace hxtest
