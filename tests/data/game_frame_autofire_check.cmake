# Plays stage 3 with the fire keys of tests/data/game_frame_autofire.script
# held, once with one player and once with two, and counts the shots fired.
file(MAKE_DIRECTORY ${WORK})

function(play players expected0 expected1)
  execute_process(
    COMMAND ${HEADLESS} --seed 5 --start 3:1:${players} --frames 260
            --script ${DATA}/game_frame_autofire.script --state ${WORK}/state${players}.json
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE code
    TIMEOUT 30)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vrillox-headless ended with ${code}")
  endif()
  file(READ ${WORK}/state${players}.json state)
  string(JSON screen GET "${state}" GameScreen)
  string(JSON fired0 GET "${state}" ShotsFired 0)
  string(JSON fired1 GET "${state}" ShotsFired 1)
  if(NOT screen EQUAL 1)
    message(FATAL_ERROR "${players} player(s): play ended, screen ${screen}")
  endif()
  if(NOT fired0 EQUAL expected0 OR NOT fired1 EQUAL expected1)
    message(FATAL_ERROR "${players} player(s): shots fired ${fired0} and ${fired1}, expected ${expected0} and ${expected1}")
  endif()
endfunction()

# 200 frames held: 1 + 1 + (199 - 50) / 6 = 26; 100 frames: 1 + 1 + 49 / 6 = 10.
# A one-player game never reads player two's keys.
play(1 26 0)
play(2 26 10)
