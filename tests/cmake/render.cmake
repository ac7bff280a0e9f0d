# The README's main job, end to end: the renderer finds the factory bank in the
# built bundle and writes a WAV.
add_test(NAME RenderMainJob
  COMMAND swivelo_render ${CMAKE_BINARY_DIR}/render-main-job.wav --seconds-per-program 0.25)
set_tests_properties(RenderMainJob PROPERTIES PASS_REGULAR_EXPRESSION "program 15 .*wrote")
add_test(NAME RenderRefusesBadArguments COMMAND swivelo_render)
set_tests_properties(RenderRefusesBadArguments PROPERTIES WILL_FAIL TRUE)
