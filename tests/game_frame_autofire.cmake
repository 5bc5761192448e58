# Held fire keys during play on the headless backend: the autofire rhythm for
# each player, and no second ship in a one-player game.
add_test(NAME game_frame.autofire
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/game_frame_autofire
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/game_frame_autofire_check.cmake)
set_tests_properties(game_frame.autofire PROPERTIES TIMEOUT 60)
