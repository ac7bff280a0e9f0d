# The channel between the effect and its editor process: the message records
# and the shared-memory layout. Standard C++ and POSIX only: no display, no
# engine. The `engine` label puts the thread test under ThreadSanitizer in CI.
add_executable(swivelo_channel_tests
  wrapper/channel/ChannelSocketTest.cpp
  wrapper/channel/EditorMessageTest.cpp
  wrapper/channel/SharedEditorStateTest.cpp)
target_link_libraries(swivelo_channel_tests PRIVATE swivelo_editor_channel GTest::gtest_main Threads::Threads)
gtest_discover_tests(swivelo_channel_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS engine)
