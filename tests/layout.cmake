# The layout of the code: the floors its folders include along, and the
# platform door game code passes through. Each check also runs on the probe
# in layout/probe, a game file that breaks every rule, and must name it there.
set(layoutDir ${CMAKE_CURRENT_SOURCE_DIR}/layout)
set(layoutProbe ${layoutDir}/probe)

add_test(NAME layout.include_floors
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${layoutDir}/include_floors.cmake)
add_test(NAME layout.include_floors_probe
  COMMAND ${CMAKE_COMMAND} -DROOT=${layoutProbe} -P ${layoutDir}/include_floors.cmake)
set_tests_properties(layout.include_floors_probe PROPERTIES
  PASS_REGULAR_EXPRESSION "UPWARD: shell/private_probe.cpp includes online/session_record.h: the header is online/'s own.*UPWARD: world/upward_probe.cpp includes frames/frame_loop.h")

add_test(NAME layout.platform_boundary
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DGAME_FOLDERS=${VRILLOX_GAME_FOLDERS}"
    -P ${layoutDir}/platform_boundary.cmake)
add_test(NAME layout.platform_boundary_probe
  COMMAND ${CMAKE_COMMAND} -DROOT=${layoutProbe} "-DGAME_FOLDERS=${VRILLOX_GAME_FOLDERS}"
    -P ${layoutDir}/platform_boundary.cmake)
set_tests_properties(layout.platform_boundary_probe PROPERTIES
  PASS_REGULAR_EXPRESSION "world/sdl_probe.cpp: includes an SDL header.*world/sdl_probe.cpp: game code includes a header that is not standard C\\+\\+: #include <unistd.h>.*world/sdl_probe.cpp: game code includes a platform header other than platform/platform.h.*world/sdl_probe.cpp: game code names SDL's SDL_GetTicks")

# The include folders SDL and SDL_ttf bring, minus the ones every compile sees.
set(layoutSdlDirs ${SDL2_INCLUDE_DIRS} ${SDL2_TTF_INCLUDE_DIRS})
list(REMOVE_ITEM layoutSdlDirs /usr/include /usr/local/include)
list(REMOVE_DUPLICATES layoutSdlDirs)
add_test(NAME layout.game_compile_flags
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DGAME_FOLDERS=${VRILLOX_GAME_FOLDERS}"
    -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
    "-DFORBIDDEN=${layoutSdlDirs}" -P ${layoutDir}/game_compile_flags.cmake)
set(PROBE ${layoutProbe})
configure_file(${layoutProbe}/compile_commands.json.in ${CMAKE_CURRENT_BINARY_DIR}/layout/compile_commands.json @ONLY)
add_test(NAME layout.game_compile_flags_probe
  COMMAND ${CMAKE_COMMAND} -DROOT=${layoutProbe} "-DGAME_FOLDERS=${VRILLOX_GAME_FOLDERS}"
    -DCOMMANDS=${CMAKE_CURRENT_BINARY_DIR}/layout/compile_commands.json
    "-DFORBIDDEN=${layoutSdlDirs}" -P ${layoutDir}/game_compile_flags.cmake)
set_tests_properties(layout.game_compile_flags_probe PROPERTIES
  PASS_REGULAR_EXPRESSION "world/sdl_probe.cpp: compiled with /usr/include/SDL2 on the include path.*world/uncompiled_probe.cpp: no compile command")

add_test(NAME layout.library_symbols
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:vrillox_game> -DPROGRAM=$<TARGET_FILE:vrillox>
    -P ${layoutDir}/library_symbols.cmake)
add_library(layout-probe STATIC ${layoutProbe}/world/sdl_probe.cpp)
target_include_directories(layout-probe PRIVATE ${CMAKE_SOURCE_DIR})
add_test(NAME layout.library_symbols_probe
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:layout-probe> -DPROGRAM=$<TARGET_FILE:vrillox-headless>
    -P ${layoutDir}/library_symbols.cmake)
set_tests_properties(layout.library_symbols_probe PROPERTIES
  PASS_REGULAR_EXPRESSION "needs SDL_GetTicks.*needs fsync.*vrillox-headless holds plat::headless::")
