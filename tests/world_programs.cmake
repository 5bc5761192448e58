# Worlds built by the real stage build screen of a headless game, read back
# from --state.
add_test(NAME world.stage_state
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/world_stage_state
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/world_stage_state_check.cmake)
set_tests_properties(world.stage_state PROPERTIES TIMEOUT 60)

# Pictures of whole worlds from --map.
add_test(NAME world.map_picture
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/world_map_picture
    -P ${CMAKE_CURRENT_SOURCE_DIR}/data/world_map_picture_check.cmake)
set_tests_properties(world.map_picture PROPERTIES TIMEOUT 60)
