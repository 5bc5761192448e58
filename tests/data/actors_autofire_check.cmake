# Starts stage 3 of round 1 for one player, holds fire for 120 frames and reads
# the shots fired back from --state.
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${HEADLESS} --seed 11 --start 3:1:1 --frames 140
          --script ${DATA}/actors_autofire.script --state ${WORK}/state.json
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE code
  TIMEOUT 30)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vrillox-headless ended with ${code}")
endif()
file(READ ${WORK}/state.json state)
string(JSON screen GET "${state}" GameScreen)
string(JSON fired GET "${state}" ShotsFired 0)
string(JSON down GET "${state}" ShipDown 0)
if(NOT screen EQUAL 1 OR NOT down EQUAL 0)
  message(FATAL_ERROR "play did not go on: screen ${screen}, ship down ${down}")
endif()
# Shots at frames 0, 50, 56, ..., 116: the press, 50 frames later, then every 6.
if(NOT fired EQUAL 13)
  message(FATAL_ERROR "fire held 120 frames gave ${fired} shots, expected 13")
endif()
