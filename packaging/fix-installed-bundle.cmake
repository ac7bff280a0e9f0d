# Run by the install rules of cmake/Packaging.cmake on a Swivelo.vst that
# has just been installed: gives it Debian's modes, whatever the build
# folder's were (folders and the editor executable 0755, the modules and the
# bank 0644: nothing maps a module to run it), and strips the two binaries
# for an install with --strip and for the packages (CPACK_STRIP_FILES).
#
# In: SWIVELO_INSTALLED_BUNDLE  the installed Swivelo.vst folder
#     SWIVELO_STRIP             the strip program of the tool chain
if(NOT IS_DIRECTORY "${SWIVELO_INSTALLED_BUNDLE}")
  message(FATAL_ERROR "no installed bundle at ${SWIVELO_INSTALLED_BUNDLE}")
endif()

set(binaries "${SWIVELO_INSTALLED_BUNDLE}/Contents/x86_64-linux")
set(editor "${binaries}/swivelo-editor")
set(modules "${binaries}/Swivelo.so")

if(CMAKE_INSTALL_DO_STRIP)
  if(NOT SWIVELO_STRIP)
    message(FATAL_ERROR "stripping asked for, but the tool chain has no strip program")
  endif()
  # What Debian's own packaging strips: the symbol tables and debugging
  # sections, and the compiler's notes; a module keeps the dynamic symbols a
  # host resolves (--strip-unneeded).
  foreach(module IN LISTS modules)
    message(STATUS "Stripping: ${module}")
    execute_process(COMMAND "${SWIVELO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                            "${module}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  message(STATUS "Stripping: ${editor}")
  execute_process(COMMAND "${SWIVELO_STRIP}" --remove-section=.comment --remove-section=.note "${editor}"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true "${SWIVELO_INSTALLED_BUNDLE}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" OR entry STREQUAL editor)
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                      WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
file(CHMOD "${SWIVELO_INSTALLED_BUNDLE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                    WORLD_READ WORLD_EXECUTE)
