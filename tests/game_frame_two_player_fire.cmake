# Both players holding fire in a two-player stage on the headless backend:
# each ship keeps its own autofire rhythm.
add_test(NAME game_frame.two_player_fire
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/game_frame_two_player_fire
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/game_frame_two_player_fire_check.cmake)
set_tests_properties(game_frame.two_player_fire PROPERTIES TIMEOUT 60)
