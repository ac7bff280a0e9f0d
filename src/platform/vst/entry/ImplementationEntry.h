#pragma once

// What the plug-in's loader module (the Swivelo.so a host loads) and the
// implementation it loads agree on.
//
// The loader links nothing but the C library: a host that loads plug-ins with
// RTLD_DEEPBIND (and runs the editor's toolkit itself) binds a deep-bound
// module's references to the toolkit's own never-initialised copies of its
// global data instead of the host's live ones. The loader is the module that
// host binds deeply; it loads the implementation with ordinary binding, so the
// implementation shares the host's toolkit state.
//
// The implementation lies beside the loader's real file, named after it with
// this suffix in place of ".so", so that hosts that scan for ".so" files never
// take it for a plug-in. It exports this one entry, which has the signature of
// the VST 2.4 entry functions.
#define HX_VST_IMPLEMENTATION_SUFFIX ".impl"
#define HX_VST_IMPLEMENTATION_ENTRY hxVstImplementationMain
#define HX_VST_IMPLEMENTATION_ENTRY_NAME "hxVstImplementationMain"
