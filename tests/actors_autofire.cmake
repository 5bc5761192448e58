# A fire key held for 120 frames in headless play gives the autofire count.
add_test(NAME actors.autofire
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/actors_autofire
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/actors_autofire_check.cmake)
set_tests_properties(actors.autofire PROPERTIES TIMEOUT 60)
