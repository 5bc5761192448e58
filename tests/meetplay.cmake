# Games met by code through a real vrillox-meet on loopback: two players and
# a watcher end in one state, directly and relayed; and the failures a player
# sees when meeting goes wrong.
foreach(path direct relayed)
  add_test(NAME meetplay.${path}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/meetplay/meet_play.sh $<TARGET_FILE:vrillox-headless>
      $<TARGET_FILE:vrillox-meet> ${CMAKE_CURRENT_BINARY_DIR}/meetplay-${path} 900 ${path})
  set_tests_properties(meetplay.${path} PROPERTIES TIMEOUT 150)
endforeach()
add_test(NAME meetplay.faults
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/meetplay/meet_faults.sh $<TARGET_FILE:vrillox-headless>
    $<TARGET_FILE:vrillox-meet> ${CMAKE_CURRENT_BINARY_DIR}/meetplay-faults)
set_tests_properties(meetplay.faults PROPERTIES TIMEOUT 150)
# The lab of router kinds in network namespaces: skipped (77) with its reason
# where the machine cannot make them.
add_test(NAME meetlab.matrix
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/meetlab.sh --frames 3000 --build ${CMAKE_BINARY_DIR}
    --work ${CMAKE_CURRENT_BINARY_DIR}/meetlab --matrix ${CMAKE_CURRENT_BINARY_DIR}/meetlab/matrix.txt)
set_tests_properties(meetlab.matrix PROPERTIES TIMEOUT 420 SKIP_RETURN_CODE 77 PROCESSORS 2)
