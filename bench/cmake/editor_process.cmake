# The effect alone in a host that only loads it (load time, memory per
# instance, threads, libraries mapped), and the editor process as a host sees
# it (open and reopen time, memory per editor, CPU while a point is
# automated; beside a reference plug-in in "compare" mode). Both drive the
# built Swivelo.so through its record with dlopen, each run in a fresh process
# (BenchChildRun starts the bench again for it; ProcFile reads /proc); they
# need nothing of the tests. The editor bench needs a display: run it under
# tests/run-with-display.sh.
add_library(swivelo_bench_child_run STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/BenchChildRun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProcFile.cpp)
target_include_directories(swivelo_bench_child_run PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(swivelo_effect_load_bench ${CMAKE_CURRENT_SOURCE_DIR}/EffectLoadBench.cpp)
target_include_directories(swivelo_effect_load_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(swivelo_effect_load_bench PRIVATE swivelo_bench_child_run ${CMAKE_DL_LIBS})
target_compile_definitions(swivelo_effect_load_bench PRIVATE SWIVELO_PLUGIN_MODULE_FILE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_effect_load_bench Swivelo)

find_package(X11 REQUIRED)
find_package(Threads REQUIRED)
# The editor bench's host, its window, the /proc figures and the side-by-side
# mode with the reference plug-in live under editor/.
add_executable(swivelo_editor_process_bench
  ${CMAKE_CURRENT_SOURCE_DIR}/EditorProcessBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/BenchHost.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/CompareMode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/CpuMeter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/HostWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/ProcessFigures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/editor/RunFigures.cpp)
target_include_directories(swivelo_editor_process_bench PRIVATE ${PROJECT_SOURCE_DIR}/src
  ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_editor_process_bench PRIVATE swivelo_bench_child_run X11::X11 X11::Xtst
  Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(swivelo_editor_process_bench PRIVATE
  SWIVELO_PLUGIN_MODULE_FILE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_editor_process_bench Swivelo)
