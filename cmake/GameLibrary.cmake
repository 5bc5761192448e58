# All game code: knows nothing of SDL, sees only platform/platform.h.
# The layout tests check these same folders.
set(VRILLOX_GAME_FOLDERS core shell frames recordings online display sound world actors view screens hiscore net replay)
list(TRANSFORM VRILLOX_GAME_FOLDERS APPEND /*.cpp OUTPUT_VARIABLE VRILLOX_GAME_GLOBS)
file(GLOB VRILLOX_GAME_SOURCES CONFIGURE_DEPENDS ${VRILLOX_GAME_GLOBS})
add_library(vrillox_game STATIC ${VRILLOX_GAME_SOURCES})
target_include_directories(vrillox_game PUBLIC ${CMAKE_SOURCE_DIR})
# Replays carry it: a recording plays only in the version that made it.
target_compile_definitions(vrillox_game PRIVATE VRILLOX_VERSION="${PROJECT_VERSION}")
# Its compile commands let a test see that no SDL include path reaches it.
set_target_properties(vrillox_game PROPERTIES EXPORT_COMPILE_COMMANDS ON)
