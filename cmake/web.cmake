# The web build: the game compiled by Debian's emscripten into a page,
# build-web/porukane.html with porukane.js, .wasm and .data (the game folder
# and the font, packed). scripts/web.sh makes the libraries and the game's data
# first and passes:
#   PORUKANE_WEB_PREFIX   SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, FreeType and
#                         pixman built for WebAssembly
#   PORUKANE_WEB_GAME     a native build's game folder (data/ sound/ map/ text/)
#   PORUKANE_WEB_FONT     the IPA Gothic font file
#   PORUKANE_HOST_SJIS_LITERALS  the Shift-JIS literal tool, built natively

foreach(setting PORUKANE_WEB_PREFIX PORUKANE_WEB_GAME PORUKANE_WEB_FONT PORUKANE_HOST_SJIS_LITERALS)
  if(NOT ${setting})
    message(FATAL_ERROR "the web build needs ${setting} (use scripts/web.sh)")
  endif()
endforeach()

set(PORUKANE_TESTS OFF)
set(PORUKANE_BENCH OFF)

# The kit's four-pixel forms run on WebAssembly's SIMD through emscripten's
# SSE2 header (every browser the page is for has it).
add_compile_options(-msimd128 -msse2)

add_library(web_platform INTERFACE)
target_include_directories(web_platform INTERFACE
  ${PORUKANE_WEB_PREFIX}/include ${PORUKANE_WEB_PREFIX}/include/SDL2 ${PORUKANE_WEB_PREFIX}/include/pixman-1)
foreach(library SDL2_ttf freetype SDL2_mixer SDL2_image SDL2 pixman-1)
  target_link_libraries(web_platform INTERFACE ${PORUKANE_WEB_PREFIX}/lib/lib${library}.a)
endforeach()

# The game's own modal loops (message windows, fades, waits) sleep inside
# the kit; Asyncify lets those sleeps hand the page back to the browser.
set(web_link_options
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sENVIRONMENT=web -sEXIT_RUNTIME=1
  # SDL's audio for the web calls these page functions of emscripten's.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_functions.json
  -sEXPORTED_RUNTIME_METHODS=['FS','callMain']
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/save_folder.js")
foreach(folder data sound map text)
  list(APPEND web_link_options "SHELL:--preload-file ${PORUKANE_WEB_GAME}/${folder}@/porukane/${folder}")
endforeach()
list(APPEND web_link_options "SHELL:--preload-file ${PORUKANE_WEB_FONT}@/porukane/font/ipag.ttf")
# The settings a new player starts with (volume 80), as an installed copy
# carries them; the page puts them into a save folder the browser never had.
list(APPEND web_link_options "SHELL:--preload-file ${PORUKANE_WEB_GAME}/save/config.ini@/porukane/default-config.ini")

# The page itself is ours (web/porukane.html) and loads porukane.js.
function(porukane_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE ${web_link_options})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/save_folder.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/porukane.html ${CMAKE_BINARY_DIR}/porukane.html COPYONLY)
endfunction()
