# Plays stage 3 for two players with both fire keys of
# tests/data/game_frame_two_player_fire.script held and counts each player's shots.
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${HEADLESS} --seed 5 --start 3:1:2 --frames 260
          --script ${DATA}/game_frame_two_player_fire.script --state ${WORK}/state.json
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE code
  TIMEOUT 30)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vrillox-headless ended with ${code}")
endif()
file(READ ${WORK}/state.json state)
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
