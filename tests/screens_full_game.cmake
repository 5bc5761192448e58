# A whole one-player game on the headless backend: title, play until every
# ship is lost, name entry on the game-over page, back to the title, quit;
# then the saved hiscore file, byte by byte.
add_test(NAME screens.full_game
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/screens_full_game
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/screens_full_game_check.cmake)
set_tests_properties(screens.full_game PROPERTIES TIMEOUT 60)
