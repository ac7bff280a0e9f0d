# The filters' allocation check replaces the global operator new, so it runs in
# an executable of its own rather than in the shared engine tests.
file(GLOB SWIVELO_FILTERS_REALTIME_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/audio/filter/realtime/*.cpp)
add_executable(swivelo_filters_realtime_tests ${SWIVELO_FILTERS_REALTIME_TEST_SOURCES})
target_link_libraries(swivelo_filters_realtime_tests PRIVATE swivelo_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_filters_realtime_tests DISCOVERY_TIMEOUT 60)
