# The channel's path on kernels that cannot refuse descriptors on a socket
# (SO_PASSRIGHTS came with Linux 6.16; Debian 12 and Ubuntu 24.04 run older
# ones): the effect then closes what arrives and reads its sockets empty
# before it closes them. The channel's, the editor process's start, the
# effect's and the shared editor process's tests, and the hosts of the
# project's own with the effect in them, run once more with the channel
# behaving there as on such a kernel, whatever kernel runs them
# (SWIVELO_CHANNEL_WITHOUT_PASSRIGHTS, read by ChannelSocket). The editor
# program's own tests are not among them: the editor expects descriptors on
# its control socket and refuses none, so the switch changes nothing there.
# Named "nopassrights." after their usual prefix, so a pattern that picks
# the usual ones picks these too.
set(SWIVELO_WITHOUT_PASSRIGHTS_ENVIRONMENT "SWIVELO_CHANNEL_WITHOUT_PASSRIGHTS=set:1")

gtest_discover_tests(swivelo_channel_tests DISCOVERY_TIMEOUT 60
  TEST_PREFIX "nopassrights."
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${SWIVELO_WITHOUT_PASSRIGHTS_ENVIRONMENT}" LABELS engine)

foreach(target
    swivelo_shell_tests
    swivelo_plugin_host_tests
    swivelo_plugin_teardown_tests
    swivelo_plugin_threads_tests
    swivelo_editor_host_tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    TEST_PREFIX "gui.nopassrights."
    PROPERTIES ENVIRONMENT "GTEST_DEATH_TEST_STYLE=threadsafe"
      ENVIRONMENT_MODIFICATION "${SWIVELO_WITHOUT_PASSRIGHTS_ENVIRONMENT}" LABELS gui)
endforeach()
