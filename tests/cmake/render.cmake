# The README's main job, end to end: the renderer finds the factory bank in the
# built bundle and writes a WAV. The test passes only when the renderer exits
# with 0 and has reported the last program and the file it wrote (a matching
# line alone would let a failing run pass).
add_test(NAME RenderMainJob
  COMMAND ${CMAKE_COMMAND}
    -DRENDERER=$<TARGET_FILE:swivelo_render>
    -DOUTPUT=${CMAKE_BINARY_DIR}/render-main-job.wav
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/RunRenderMainJob.cmake)
set_tests_properties(RenderMainJob PROPERTIES LABELS product)
add_test(NAME RenderRefusesBadArguments COMMAND swivelo_render)
set_tests_properties(RenderRefusesBadArguments PROPERTIES WILL_FAIL TRUE LABELS product)
