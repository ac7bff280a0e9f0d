# Real-time safety: counts heap allocations made inside the audio-thread
# calls. Own executables, because they replace the global allocation
# functions (AllocationCounter.cpp, compiled into each); one for the engine's
# nodes, one for the product graph.
add_executable(swivelo_realtime_tests
  realtime/AllocationCounter.cpp
  realtime/AllocationCounterTest.cpp
  realtime/FilterAllocationTest.cpp
  realtime/ModulationNoAllocationTest.cpp
  realtime/NodeLibraryAllocationTest.cpp
  realtime/OscRealtimeTest.cpp)
target_link_libraries(swivelo_realtime_tests PRIVATE swivelo_engine_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_realtime_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS realtime)

add_executable(swivelo_realtime_product_tests
  realtime/AllocationCounter.cpp
  realtime/PluginRealtimeTest.cpp)
target_link_libraries(swivelo_realtime_product_tests PRIVATE swivelo_product swivelo_engine_test_support
  GTest::gtest_main)
gtest_discover_tests(swivelo_realtime_product_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS product)
