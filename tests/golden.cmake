# The golden replays of golden/replays.txt, one test each: any change of the
# game's behaviour shows as a changed state or frame hash.
set(goldenList ${CMAKE_CURRENT_SOURCE_DIR}/golden/replays.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${goldenList})
file(STRINGS ${goldenList} goldenLines REGEX "^[a-z0-9_]+ +\\|")
foreach(line IN LISTS goldenLines)
  string(REGEX MATCH "^[a-z0-9_]+" name "${line}")
  add_test(NAME golden.${name}
    COMMAND ${CMAKE_COMMAND}
      -DHEADLESS=$<TARGET_FILE:vrillox-headless>
      -DTESTS=${CMAKE_CURRENT_SOURCE_DIR}
      -DNAME=${name}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden/${name}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/replay.cmake)
  set_tests_properties(golden.${name} PROPERTIES TIMEOUT 120)
  # The same run with every frame run a second time from its snapshot: it must
  # end as recorded too.
  add_test(NAME golden.${name}.sync
    COMMAND ${CMAKE_COMMAND}
      -DHEADLESS=$<TARGET_FILE:vrillox-headless>
      -DTESTS=${CMAKE_CURRENT_SOURCE_DIR}
      -DNAME=${name}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden/${name}.sync
      "-DEXTRA=--sync-test 8"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/replay.cmake)
  set_tests_properties(golden.${name}.sync PROPERTIES TIMEOUT 120)
endforeach()

add_test(NAME golden.runner_options
  COMMAND ${CMAKE_COMMAND}
    -DHEADLESS=$<TARGET_FILE:vrillox-headless>
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden/runner_options
    -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/runner_check.cmake)
set_tests_properties(golden.runner_options PROPERTIES TIMEOUT 120)
