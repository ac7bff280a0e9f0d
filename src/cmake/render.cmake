# The offline renderer, the README's main job.
add_executable(swivelo_render ${PROJECT_SOURCE_DIR}/tools/swivelo_render.cpp
  ${PROJECT_SOURCE_DIR}/tools/render/RenderJob.cpp)
target_include_directories(swivelo_render PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(swivelo_render PRIVATE swivelo_product)
target_compile_definitions(swivelo_render PRIVATE SWIVELO_DEFAULT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
set_target_properties(swivelo_render PROPERTIES OUTPUT_NAME swivelo-render RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(swivelo_render swivelo_factory_bank)
