# The modulation nodes' audio-thread check runs in an executable of its own:
# it replaces the global allocation functions to count allocations, which
# must not leak into the other test programs.
swivelo_collect(SWIVELO_MODULATION_REALTIME_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/modulation/realtime/*.cpp)
add_executable(swivelo_modulation_realtime_tests ${SWIVELO_MODULATION_REALTIME_TEST_SOURCES})
target_link_libraries(swivelo_modulation_realtime_tests PRIVATE swivelo_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_modulation_realtime_tests DISCOVERY_TIMEOUT 60)
