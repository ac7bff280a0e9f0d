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

# The main job's WAV read by readers other than the renderer's own: the main
# job as scripts/run.sh runs it (Swivelo.so in the offline test host, no
# display), 0.25 s per program, then sox, and libsndfile (which Audacity
# imports WAV files with) through python's soundfile in the Debian
# interpreter that python3-soundfile installs into. Each fails on any warning,
# and checks the format and the exact length: 16 programs of 11025 frames.
# Named Render* like the others: the sanitizer build with threads leaves
# them out, as it builds no renderer.
set(SWIVELO_MAIN_JOB_WAV ${CMAKE_BINARY_DIR}/main-job-readers.wav)
add_test(NAME RenderMainJobWav.Write
  COMMAND swivelo_plugin_render ${SWIVELO_MAIN_JOB_WAV} --seconds-per-program 0.25)
set_tests_properties(RenderMainJobWav.Write PROPERTIES FIXTURES_SETUP main_job_wav LABELS product)
foreach(reader sox soundfile)
  add_test(NAME RenderMainJobWav.ReadBy.${reader}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/render/check_wav_readers.py
      ${reader} ${SWIVELO_MAIN_JOB_WAV} 176400)
  set_tests_properties(RenderMainJobWav.ReadBy.${reader} PROPERTIES FIXTURES_REQUIRED main_job_wav LABELS product)
endforeach()
