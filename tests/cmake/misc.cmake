# Node-library allocation checks: their own executable, because they replace
# the global operator new to count allocations on the processing path.
swivelo_collect(SWIVELO_MISC_REALTIME_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/realtime/misc/*.cpp)
add_executable(swivelo_misc_realtime_tests ${SWIVELO_MISC_REALTIME_TEST_SOURCES})
target_link_libraries(swivelo_misc_realtime_tests PRIVATE swivelo_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_misc_realtime_tests DISCOVERY_TIMEOUT 60)
