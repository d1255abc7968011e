# Shift-JIS literals for compilers without a Shift-JIS execution character set.
#
# porukane_shift_jis(target): under GCC the target compiles its sources with
# -fexec-charset=CP932. Under clang it compiles copies made by
# tools/sjis_literals instead, which write every Japanese literal as its
# Shift-JIS bytes; the sources stay the one place the texts are written.
# Headers are copied beside the sources, so an include next to the file or
# through a layer's include root finds the copy.

if(SJIS_COPIES)
  if(PORUKANE_HOST_SJIS_LITERALS)
    # A cross build (the web build) cannot run what it compiles: it uses the
    # tool of a native build.
    add_executable(sjis_literals IMPORTED)
    set_target_properties(sjis_literals PROPERTIES IMPORTED_LOCATION ${PORUKANE_HOST_SJIS_LITERALS})
  else()
    add_executable(sjis_literals ${CMAKE_SOURCE_DIR}/tools/sjis_literals/main.cpp)
  endif()
  file(GLOB_RECURSE sjis_originals CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
    ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
    ${CMAKE_SOURCE_DIR}/tools/headless/*.cpp ${CMAKE_SOURCE_DIR}/tools/headless/*.h
    ${CMAKE_SOURCE_DIR}/tools/routebot/*.cpp ${CMAKE_SOURCE_DIR}/tools/routebot/*.h
    ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.h)
  set(sjis_copies)
  foreach(original ${sjis_originals})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${original})
    if(relative MATCHES "^src/kit/")
      continue()
    endif()
    set(copy ${SJIS_COPY_ROOT}/${relative})
    get_filename_component(folder ${copy} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(OUTPUT ${copy}
      COMMAND sjis_literals ${original} ${copy}
      DEPENDS ${original} sjis_literals VERBATIM)
    list(APPEND sjis_copies ${copy})
  endforeach()
  add_custom_target(shift_jis_copies DEPENDS ${sjis_copies})
endif()

function(porukane_shift_jis target)
  if(NOT SJIS_COPIES)
    target_compile_options(${target} PRIVATE ${SJIS_FLAGS})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(compiled)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(relative MATCHES "^src/kit/" OR relative MATCHES "^\\.\\.")
      list(APPEND compiled ${source})
    else()
      set(copy ${SJIS_COPY_ROOT}/${relative})
      set_source_files_properties(${copy} PROPERTIES GENERATED TRUE)
      list(APPEND compiled ${copy})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${compiled})
  add_dependencies(${target} shift_jis_copies)
endfunction()
