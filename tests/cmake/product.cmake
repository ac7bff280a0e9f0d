# Product tests: the graph, the chunk converter, the program store (its test
# sits in audio/base beside the store's source) and the bundle lookup.

add_executable(swivelo_product_tests
  audio/base/VstDocumentTest.cpp
  product/swivelo/product/PluginGoldenTest.cpp
  product/swivelo/product/PluginTest.cpp
  product/swivelo/product/PluginThreadsTest.cpp
  product/swivelo/product/VstDocumentConverterTest.cpp
  utility/BundleLookupTest.cpp)
target_link_libraries(swivelo_product_tests PRIVATE swivelo_product swivelo_engine_test_support GTest::gtest_main)

# A tiny loadable module holding the bundle lookup, so the tests can copy it
# into a temporary bundle, dlopen() it and see what it finds for itself.
add_library(swivelo_bundle_probe MODULE utility/plugin/BundleProbe.cpp)
target_link_libraries(swivelo_bundle_probe PRIVATE swivelo_product)
# Everything hidden but the probe's entry, and the library's copies of the
# lookup bound inside the module, as in the real plug-in.
set_target_properties(swivelo_bundle_probe PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(swivelo_bundle_probe PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)

add_dependencies(swivelo_product_tests swivelo_bundle_probe swivelo_factory_bank)
target_compile_definitions(swivelo_product_tests PRIVATE
  SWIVELO_BUNDLE_PROBE_PATH="$<TARGET_FILE:swivelo_bundle_probe>"
  SWIVELO_BUILT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}"
  SWIVELO_FACTORY_BANK_TOOL="$<TARGET_FILE:swivelo_make_factory_bank>")
gtest_discover_tests(swivelo_product_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS product)
