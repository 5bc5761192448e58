# The platform door: game code (GAME_FOLDERS, the folders of the vrillox_game
# library) includes nothing of platform/ but platform/platform.h, of the
# system only standard C++ headers (no SDL, no POSIX), and names no SDL
# function or type. Elsewhere outside platform/ (the
# programs and the tests) only the files that test or measure SDL itself
# include SDL.
#   cmake -DROOT=<source dir> -DGAME_FOLDERS="core;display;..." -P platform_boundary.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT GAME_FOLDERS)
  message(FATAL_ERROR "give -DROOT=<source dir> and -DGAME_FOLDERS")
endif()

set(otherFolders tools bench tests assets)
# The SDL backend's own tests and the benchmark's SDL yardstick.
set(sdlAllowed "^(tests/foundation/sdl_|bench/sdl_reference_conversion\\.)")
set(sdlInclude "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL[^>\"]*[>\"]")

set(problems "")
set(scanned 0)
foreach(folder IN LISTS GAME_FOLDERS otherFolders)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*)
  list(FILTER files INCLUDE REGEX "\\.(c|cpp|h)$")
  # The layout tests' own probes are what these checks are shown to catch.
  list(FILTER files EXCLUDE REGEX "^tests/layout/")
  foreach(file IN LISTS files)
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS ${ROOT}/${file} lines REGEX "#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${sdlInclude}" AND NOT file MATCHES "${sdlAllowed}")
        list(APPEND problems "${file}: includes an SDL header: ${line}")
      endif()
      if(folder IN_LIST GAME_FOLDERS AND line MATCHES "#[ \t]*include[ \t]*<"
         AND NOT line MATCHES "#[ \t]*include[ \t]*<[a-z_]+>")
        list(APPEND problems "${file}: game code includes a header that is not standard C++: ${line}")
      endif()
      if(folder IN_LIST GAME_FOLDERS AND line MATCHES "#[ \t]*include[ \t]*[<\"]platform/"
         AND NOT line MATCHES "[<\"]platform/platform\\.h[>\"]")
        list(APPEND problems "${file}: game code includes a platform header other than platform/platform.h: ${line}")
      endif()
    endforeach()
    if(folder IN_LIST GAME_FOLDERS)
      file(READ ${ROOT}/${file} text)
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(SDL|TTF|IMG|Mix)_[A-Za-z][A-Za-z0-9_]*" named "${text}")
      foreach(name IN LISTS named)
        string(REGEX REPLACE "^[^A-Za-z]" "" name "${name}")
        list(APPEND problems "${file}: game code names SDL's ${name}")
      endforeach()
    endif()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no sources under ${ROOT}")
endif()
message(STATUS "${scanned} files outside platform/ scanned")
if(problems)
  foreach(problem IN LISTS problems)
    message(STATUS "  ${problem}")
  endforeach()
  list(LENGTH problems count)
  message(FATAL_ERROR "${count} breach(es) of the platform door")
endif()
