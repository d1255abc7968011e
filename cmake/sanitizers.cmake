# Sanitizer and fuzzing builds, each in a build folder of its own.
#
# PORUKANE_SANITIZE: everything (game, tools, tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the program, so a test that
# trips one fails. Leaks that are not the game's are listed in lsan.supp.
# PORUKANE_FUZZ (clang): the game's libraries with the same sanitizers plus
# the coverage libFuzzer steers by, and the targets in fuzz/.

set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(PORUKANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(${SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${SANITIZER_FLAGS})
elseif(PORUKANE_SANITIZE)
  add_compile_options(${SANITIZER_FLAGS})
  add_link_options(${SANITIZER_FLAGS})
  # Optimised less and with line tables only: far quicker to build, and a
  # report still names every file and line of its stack.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-O1 -gline-tables-only)
  else()
    add_compile_options(-O1 -g1)
  endif()
endif()

# How long a test may run before it counts as hung. Under the sanitizers the
# slowest tests (those that search the whole shipped world) take four to
# five times as long as in the plain build.
if(PORUKANE_SANITIZE)
  set(PORUKANE_TEST_TIMEOUT 2400)
else()
  set(PORUKANE_TEST_TIMEOUT 600)
endif()
