# The VST layer's tests: the in-process dispatcher tests run in the engine
# tests with the test effect compiled in; a loadable module built like the
# product's is checked by its own executable (dlopen, exports, entry).
set(SWIVELO_VSTABI_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/vst/plugin)

target_sources(swivelo_engine_tests PRIVATE
  ${SWIVELO_VSTABI_TEST_DIR}/TestEffect.cpp
  ${SWIVELO_VSTABI_TEST_DIR}/TestEditor.cpp)

add_library(swivelo_vstabi_test_module MODULE
  ${SWIVELO_VSTABI_TEST_DIR}/TestEffect.cpp
  ${SWIVELO_VSTABI_TEST_DIR}/TestEditor.cpp
  ${SWIVELO_VSTABI_TEST_DIR}/TestEntry.cpp)
target_link_libraries(swivelo_vstabi_test_module PRIVATE swivelo_core)
swivelo_vst_module(swivelo_vstabi_test_module)

add_executable(swivelo_vstabi_module_tests ${SWIVELO_VSTABI_TEST_DIR}/VstModuleTest.cpp)
target_link_libraries(swivelo_vstabi_module_tests PRIVATE swivelo_test_support GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(swivelo_vstabi_module_tests PRIVATE
  SWIVELO_VSTABI_TEST_MODULE="$<TARGET_FILE:swivelo_vstabi_test_module>"
  SWIVELO_NM="${CMAKE_NM}")
add_dependencies(swivelo_vstabi_module_tests swivelo_vstabi_test_module)
gtest_discover_tests(swivelo_vstabi_module_tests DISCOVERY_TIMEOUT 60)
