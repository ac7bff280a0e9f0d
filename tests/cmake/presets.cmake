# Preset library and exchange tests: no display; the exchange talks to a
# server on 127.0.0.1 that each test starts itself.
add_executable(swivelo_presets_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/Base64Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/HashTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetExchangeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetManagerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetsTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/WebAccessTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/TestHttpServer.cpp)
target_link_libraries(swivelo_presets_tests PRIVATE swivelo_presets swivelo_engine_test_support GTest::gtest Threads::Threads)
gtest_discover_tests(swivelo_presets_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS presets)
