# Runs the renderer over every factory program and checks both its exit code
# and its report. Called by ctest with -DRENDERER=... -DOUTPUT=...
execute_process(
  COMMAND ${RENDERER} ${OUTPUT} --seconds-per-program 0.25
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the renderer exited with ${result}")
endif()
if(NOT output MATCHES "program 15 .*wrote")
  message(FATAL_ERROR "the renderer did not report the last program and the written file")
endif()
if(NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "the renderer wrote no file at ${OUTPUT}")
endif()
