# A tiny loadable module holding the bundle lookup, so the tests can copy it
# into a temporary bundle, dlopen() it and see what it finds for itself. Its
# source sits under a /plugin/ folder, which keeps it out of the engine tests.
add_library(swivelo_bundle_probe MODULE ${CMAKE_CURRENT_SOURCE_DIR}/utility/plugin/BundleProbe.cpp)
target_link_libraries(swivelo_bundle_probe PRIVATE swivelo_core)
# Everything hidden but the probe's entry, and the library's copies of the
# lookup bound inside the module, as in the real plug-in.
set_target_properties(swivelo_bundle_probe PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(swivelo_bundle_probe PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)

add_dependencies(swivelo_engine_tests swivelo_bundle_probe swivelo_factory_bank)
target_compile_definitions(swivelo_engine_tests PRIVATE
  SWIVELO_BUNDLE_PROBE_PATH="$<TARGET_FILE:swivelo_bundle_probe>"
  SWIVELO_BUILT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
target_compile_definitions(swivelo_engine_tests PRIVATE
  SWIVELO_FACTORY_BANK_TOOL="$<TARGET_FILE:swivelo_make_factory_bank>")
