# Real-time safety: counts heap allocations made inside the audio-thread calls.
# Its own executable, because it replaces the global allocation functions.
swivelo_collect(SWIVELO_REALTIME_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/realtime/*.cpp)
add_executable(swivelo_realtime_tests ${SWIVELO_REALTIME_TEST_SOURCES})
target_link_libraries(swivelo_realtime_tests PRIVATE swivelo_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_realtime_tests DISCOVERY_TIMEOUT 60)
