# Starts stage 3 of round 1 for one player, holds fire for 120 frames and reads
# the shots fired back from --state.
include(${CMAKE_CURRENT_LIST_DIR}/run_headless.cmake)
file(MAKE_DIRECTORY ${WORK})
run_headless(--seed 11 --start 3:1:1 --frames 140 --script ${DATA}/actors_autofire.script)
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
