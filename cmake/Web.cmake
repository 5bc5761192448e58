# The build under emcmake: the game library, the shared platform code and the
# headless backend for wasm, vrillox-headless, the frame benchmarks and the
# unit tests as node programs, and the page where platform/web/ defines it. scripts/web.sh
# configures it: the libraries come from its cache, never from the host.
set(VRILLOX_WEB_PREFIX "" CACHE PATH "FreeType, HarfBuzz, libpng, zlib, Google Benchmark and GoogleTest built for wasm")
set(VRILLOX_TTF_SOURCE "" CACHE PATH "Debian's SDL_ttf source folder")
set(VRILLOX_NATIVE_BUILD "" CACHE PATH "A native build whose asset programs have run")
foreach(needed VRILLOX_WEB_PREFIX VRILLOX_TTF_SOURCE VRILLOX_NATIVE_BUILD)
  if(NOT ${needed})
    message(FATAL_ERROR "${needed} is not set: scripts/web.sh configures the web build")
  endif()
endforeach()
set(VRILLOX_RESOURCES_CPP ${VRILLOX_NATIVE_BUILD}/generated/embedded_resources.cpp)
if(NOT EXISTS ${VRILLOX_RESOURCES_CPP})
  message(FATAL_ERROR "${VRILLOX_RESOURCES_CPP} is missing: build the native vrillox_platform_common first")
endif()

# emcc's linker runs JavaScript tools with the machine's node, which finds
# Debian's modules only when told where they are.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
# wasm SIMD where the optimizer finds it, memory.copy and memory.fill for the
# row copies and fills of every blit (without them each is a call out to
# JavaScript or a byte loop), and the game optimized as one: the worst frame
# took 2.4 times native without the last two, 1.35 with them. Node 16 and
# every current browser run these instructions.
add_compile_options(-msimd128 -mbulk-memory -flto)
add_link_options(-mbulk-memory -flto)

# The libraries of the cache, by file: pkg-config would offer the host's.
function(vrillox_web_library name file)
  if(NOT EXISTS ${VRILLOX_WEB_PREFIX}/${file})
    message(FATAL_ERROR "${VRILLOX_WEB_PREFIX}/${file} is missing: run scripts/web.sh")
  endif()
  add_library(web::${name} STATIC IMPORTED)
  set_target_properties(web::${name} PROPERTIES IMPORTED_LOCATION ${VRILLOX_WEB_PREFIX}/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
vrillox_web_library(z lib/libz.a ${VRILLOX_WEB_PREFIX}/include)
vrillox_web_library(png lib/libpng16.a ${VRILLOX_WEB_PREFIX}/include)
vrillox_web_library(freetype lib/libfreetype.a ${VRILLOX_WEB_PREFIX}/include/freetype2)
vrillox_web_library(harfbuzz lib/libharfbuzz.a ${VRILLOX_WEB_PREFIX}/include/harfbuzz)
vrillox_web_library(benchmark lib/libbenchmark.a ${VRILLOX_WEB_PREFIX}/include)
vrillox_web_library(benchmark_main lib/libbenchmark_main.a ${VRILLOX_WEB_PREFIX}/include)
vrillox_web_library(gtest lib/libgtest.a ${VRILLOX_WEB_PREFIX}/include)
vrillox_web_library(gtest_main lib/libgtest_main.a ${VRILLOX_WEB_PREFIX}/include)
set_property(TARGET web::png APPEND PROPERTY INTERFACE_LINK_LIBRARIES web::z)
set_property(TARGET web::freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES web::z)
set_property(TARGET web::harfbuzz APPEND PROPERTY INTERFACE_LINK_LIBRARIES web::freetype)
set_property(TARGET web::benchmark_main APPEND PROPERTY INTERFACE_LINK_LIBRARIES web::benchmark)
set_property(TARGET web::gtest_main APPEND PROPERTY INTERFACE_LINK_LIBRARIES web::gtest)

# SDL_ttf as the desktop has it (with HarfBuzz), over surfaces of our own
# instead of SDL's: the same coverage, so the same text to the pixel.
set(VRILLOX_SDL_SHIM ${CMAKE_SOURCE_DIR}/platform/common/wasm/sdl_shim)
add_library(vrillox_ttf STATIC ${VRILLOX_TTF_SOURCE}/SDL_ttf.c ${VRILLOX_SDL_SHIM}/ttf_shim.c)
target_include_directories(vrillox_ttf SYSTEM PUBLIC ${VRILLOX_SDL_SHIM} ${VRILLOX_TTF_SOURCE})
target_compile_definitions(vrillox_ttf PRIVATE TTF_USE_HARFBUZZ=1)
target_compile_options(vrillox_ttf PRIVATE -w)
target_link_libraries(vrillox_ttf PUBLIC web::harfbuzz web::freetype)

# The page faces the desktop finds through fontconfig, as files packed with
# the game: what Debian's font packages install.
set(faces)
foreach(face "Play:style=Regular|Play" "Jura:style=Medium|Jura" "Routed Gothic Wide:style=Regular|Routed Gothic Wide")
  string(REPLACE "|" ";" face "${face}")
  list(GET face 0 pattern)
  list(GET face 1 family)
  execute_process(COMMAND fc-match -f "%{family[0]}|%{file}" "${pattern}" OUTPUT_VARIABLE found RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT found MATCHES "^${family}\\|")
    message(FATAL_ERROR "the face ${family} is not installed (scripts/setup.sh installs its package)")
  endif()
  string(REGEX REPLACE "^[^|]*\\|" "" file "${found}")
  list(APPEND faces ${file})
endforeach()
# For the page's data: the same paths inside the browser's file system.
set(VRILLOX_PACKED_FACES ${faces} CACHE INTERNAL "")
list(TRANSFORM faces PREPEND "\"" OUTPUT_VARIABLE facesQuoted)
list(TRANSFORM facesQuoted APPEND "\"")
list(JOIN facesQuoted "," facesDefinition)

include(cmake/GameLibrary.cmake)
# Only the files that catch: invokes elsewhere would slow every frame. Every
# program that links them must catch too.
set_source_files_properties(${CMAKE_SOURCE_DIR}/replay/replay_format.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)
add_link_options(-fexceptions)

file(GLOB VRILLOX_PLATFORM_COMMON CONFIGURE_DEPENDS platform/common/*.cpp)
list(REMOVE_ITEM VRILLOX_PLATFORM_COMMON ${CMAKE_SOURCE_DIR}/platform/common/net_enet.cpp
  ${CMAKE_SOURCE_DIR}/platform/common/net_punch.cpp)
add_library(vrillox_platform_common STATIC ${VRILLOX_PLATFORM_COMMON} platform/common/wasm/net_unoffered.cpp
  ${VRILLOX_RESOURCES_CPP})
target_include_directories(vrillox_platform_common PUBLIC ${CMAKE_SOURCE_DIR})
set_source_files_properties(platform/common/ttf_text.cpp PROPERTIES
  COMPILE_DEFINITIONS "VRILLOX_PACKED_FACES=${facesDefinition}")
target_link_libraries(vrillox_platform_common PUBLIC vrillox_ttf web::png)

file(GLOB VRILLOX_PLATFORM_HEADLESS CONFIGURE_DEPENDS platform/headless/*.cpp)
add_library(vrillox_platform_headless STATIC ${VRILLOX_PLATFORM_HEADLESS})
target_link_libraries(vrillox_platform_headless PUBLIC vrillox_platform_common)

# Programs for node: the host's files as they are (tests pass real paths), the
# exit code reaches the shell, and the wasm is read from its file at start
# (node's own fetch takes no file path, so no --no-experimental-fetch needed).
set(VRILLOX_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0)

# A program of the build's own name beside its .js, for scripts that run a
# program by path.
function(vrillox_node_launcher target)
  set(launcher ${CMAKE_BINARY_DIR}/${target})
  file(WRITE ${launcher} "#!/bin/sh\nexec node \"\$(dirname \"\$0\")/${target}.js\" \"\$@\"\n")
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endfunction()

file(GLOB VRILLOX_TOOLS_SOURCES CONFIGURE_DEPENDS tools/headless/*.cpp)
add_executable(vrillox-headless ${VRILLOX_TOOLS_SOURCES} tools/print_text.cpp)
set_source_files_properties(tools/headless/headless_main.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)
target_link_libraries(vrillox-headless PRIVATE vrillox_game vrillox_platform_headless)
target_link_options(vrillox-headless PRIVATE ${VRILLOX_NODE_LINK})
vrillox_node_launcher(vrillox-headless)

# The benchmark bodies the desktop's figures come from, the same source.
add_executable(vrillox-bench-web bench/game_frame_bench.cpp)
target_link_libraries(vrillox-bench-web PRIVATE vrillox_game vrillox_platform_headless web::benchmark_main)
target_link_options(vrillox-bench-web PRIVATE ${VRILLOX_NODE_LINK})
vrillox_node_launcher(vrillox-bench-web)

# The unit tests, but for those that need what this build lacks: ENet and the
# UDP relay (with the sessions of programs they drive, and the meeting link),
# the SDL yardstick of the picture conversion, and the native symbol table.
set(VRILLOX_TEST_FOLDERS actors assets core display frames hiscore net online platform recordings replay screens shell sound tools view world)
set(VRILLOX_TEST_SOURCES)
foreach(folder IN LISTS VRILLOX_TEST_FOLDERS)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS tests/${folder}/*_test.cpp)
  list(APPEND VRILLOX_TEST_SOURCES ${folder_sources})
endforeach()
list(FILTER VRILLOX_TEST_SOURCES EXCLUDE REGEX
  "/(net_enet|net_meeting|netem_main|online_session|online_hostile|frame_convert|game_state)_test\\.cpp$")
add_executable(vrillox-tests-web ${VRILLOX_TEST_SOURCES} tools/headless/invariants.cpp tools/headless/sync_test.cpp
  platform/web/web_keys.cpp)
target_compile_options(vrillox-tests-web PRIVATE -fexceptions)
target_compile_definitions(vrillox-tests-web PRIVATE VRILLOX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
  VRILLOX_VERSION="${PROJECT_VERSION}")
target_link_libraries(vrillox-tests-web PRIVATE vrillox_game vrillox_platform_headless web::gtest_main)
target_link_options(vrillox-tests-web PRIVATE ${VRILLOX_NODE_LINK})
vrillox_node_launcher(vrillox-tests-web)

# The page, where platform/web/ defines it: its static files go into
# VRILLOX_WEB_PAGE_DIR (scripts/web.sh serves that folder and the benchmark
# report weighs it), with the VRILLOX_PACKED_FACES files in its data.
set(VRILLOX_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/web/CMakeLists.txt)
  add_subdirectory(platform/web)
endif()
