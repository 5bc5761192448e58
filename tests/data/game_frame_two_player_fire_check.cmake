# Plays stage 3 for two players with both fire keys of
# tests/data/game_frame_two_player_fire.script held and counts each player's shots.
include(${CMAKE_CURRENT_LIST_DIR}/run_headless.cmake)
file(MAKE_DIRECTORY ${WORK})
run_headless(--seed 5 --start 3:1:2 --frames 260 --script ${DATA}/game_frame_two_player_fire.script)
string(JSON screen GET "${state}" GameScreen)
string(JSON fired0 GET "${state}" ShotsFired 0)
string(JSON fired1 GET "${state}" ShotsFired 1)
if(NOT screen EQUAL 1)
  message(FATAL_ERROR "play ended, screen ${screen}")
endif()
# The press, 50 frames later, then every 6: 200 frames held give
# 1 + 1 + (199 - 50) / 6 = 26 shots, 100 frames 1 + 1 + 49 / 6 = 10.
if(NOT fired0 EQUAL 26 OR NOT fired1 EQUAL 10)
  message(FATAL_ERROR "shots fired ${fired0} and ${fired1}, expected 26 and 10")
endif()
