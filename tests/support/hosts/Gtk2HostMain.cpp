// A test host built on GTK 2, as hosts that link it are: GTK is started
// before anything else, the plug-in module is loaded after it with dlopen,
// each editor goes into a GtkSocket of a GtkWindow, and GTK's main loop runs
// the host, sending the editor idle from a timeout. The library is loaded
// with dlopen (the system has it, without headers). It runs one editor
// scenario (EditorScenario) from inside GTK's main loop and prints one line
// per check; the exit status is 0 when all passed.
//
//   swivelo-gtk2-test-host --module PATH [--module2 PATH] --scenario NAME

#include "support/hosts/CheckLog.h"
#include "support/hosts/EditorScenario.h"
#include "support/hosts/Gtk2HostLoop.h"
#include "support/hosts/Gtk2Library.h"
#include "support/hosts/HostOptions.h"

#include <cstdio>
#include <string>

namespace {

struct Run
{
    hxtest::Gtk2Library* gtk;
    hxtest::Gtk2HostLoop* loop;
    hxtest::HostOptions const* options;
    hxtest::CheckLog* log;
};

// From GTK's main loop, as a host's user interface calls plug-ins.
int runScenario(void* data)
{
    Run* const run = static_cast<Run*>(data);
    {
        hxtest::EditorScenario scenario(*run->loop, *run->options, *run->log);
        scenario.run();
    }
    run->log->note("plug-removed on the host's sockets: " + std::to_string(run->loop->plugRemovals()));
    run->gtk->main_quit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    hxtest::CheckLog log;
    hxtest::Gtk2Library gtk;
    if (!log.check(gtk.isLoaded(), "GTK 2 loads", gtk.error())) {
        return 1;
    }
    // First of all, before any plug-in, as a GTK 2 host starts.
    if (!log.check(gtk.init_check(&argc, &argv) != 0, "GTK 2 starts", "gtk_init_check failed (no display?)")) {
        return 1;
    }
    hxtest::HostOptions options;
    std::string error;
    if (!options.parse(argc, argv, error) || !hxtest::EditorScenario::knows(options.scenario)) {
        std::fprintf(stderr, "swivelo-gtk2-test-host: %s\nusage: %s %s\n", error.c_str(), argv[0],
                     hxtest::HostOptions::usage());
        return 2;
    }
    char const* const mismatch = gtk.check_version(2, 24, 0);
    log.check(mismatch == nullptr, "the host runs GTK 2.24", mismatch != nullptr ? mismatch : "");

    hxtest::Gtk2HostLoop loop(gtk);
    Run run = {&gtk, &loop, &options, &log};
    gtk.timeout_add(10, &runScenario, &run);
    gtk.main();
    return log.failures() > 0 ? 1 : 0;
}
