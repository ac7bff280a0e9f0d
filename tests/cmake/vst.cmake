# The VST layer's tests: the in-process dispatcher tests run against a small
# test effect compiled in; a loadable module built like the product's is
# checked by its own executable (dlopen, exports, entry).

# The fake host: the host callback, its records and its time information.
add_library(swivelo_vst_test_support STATIC
  support/FakeHost.cpp)
target_include_directories(swivelo_vst_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_vst_test_support PUBLIC swivelo_vst GTest::gtest)

set(SWIVELO_VST_TEST_EFFECT_SOURCES
  platform/vst/plugin/TestEffect.cpp
  platform/vst/plugin/TestEditor.cpp)

add_executable(swivelo_vst_tests
  platform/vst/AudioEffectTest.cpp
  platform/vst/AudioEffectXTest.cpp
  platform/vst/VstStringTest.cpp
  ${SWIVELO_VST_TEST_EFFECT_SOURCES})
target_link_libraries(swivelo_vst_tests PRIVATE swivelo_vst_test_support GTest::gtest_main Threads::Threads)
gtest_discover_tests(swivelo_vst_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS vst)

add_library(swivelo_vstabi_test_module MODULE
  ${SWIVELO_VST_TEST_EFFECT_SOURCES}
  platform/vst/plugin/TestEntry.cpp)
target_link_libraries(swivelo_vstabi_test_module PRIVATE swivelo_vst)
swivelo_vst_module(swivelo_vstabi_test_module)

add_executable(swivelo_vstabi_module_tests platform/vst/plugin/VstModuleTest.cpp)
target_link_libraries(swivelo_vstabi_module_tests PRIVATE swivelo_vst_test_support GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(swivelo_vstabi_module_tests PRIVATE
  SWIVELO_VSTABI_TEST_MODULE="$<TARGET_FILE:swivelo_vstabi_test_module>"
  SWIVELO_NM="${CMAKE_NM}")
add_dependencies(swivelo_vstabi_module_tests swivelo_vstabi_test_module)
gtest_discover_tests(swivelo_vstabi_module_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS vst)
