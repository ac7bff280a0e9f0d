# Sources are collected by folder so that adding a class is adding its two
# files. The editor (src/gui and the product's *Gui* files) is kept out of the
# core library: the engine and the shell link only wxBase.
function(swivelo_collect out_var)
  set(result)
  foreach(pattern ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${pattern})
    list(APPEND result ${found})
  endforeach()
  list(SORT result)
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()
