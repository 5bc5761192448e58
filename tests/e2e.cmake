# The real game end to end in a window of its own X server, and the faults:
# no sound device, no usable font face, a hiscore file that cannot be saved
# or is unreadable, damaged or foreign (and its box, without a window
# manager), SIGKILL while saving, the window closed during play; F12's
# pictures and captions. Pictures and files of
# a failed window run are kept in e2e-failures/ of the build tree.
set(E2E_KEEP ${CMAKE_BINARY_DIR}/e2e-failures)

add_test(NAME e2e.game
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/game_test.sh $<TARGET_FILE:vrillox> ${E2E_KEEP})
# The game keeps a core busy with its frame wait: one window test at a time.
set_tests_properties(e2e.game PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

add_test(NAME e2e.window_faults
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_faults_test.sh
    $<TARGET_FILE:vrillox> $<TARGET_FILE:foundation-close-window> ${E2E_KEEP})
set_tests_properties(e2e.window_faults PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

add_test(NAME e2e.screenshot
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/screenshot_test.sh $<TARGET_FILE:vrillox> ${E2E_KEEP})
set_tests_properties(e2e.screenshot PROPERTIES TIMEOUT 60 RESOURCE_LOCK xvfb)

add_test(NAME e2e.font_fallback
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/font_fallback_test.sh $<TARGET_FILE:vrillox-headless>)
set_tests_properties(e2e.font_fallback PROPERTIES TIMEOUT 60)

add_test(NAME e2e.readonly_save
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/readonly_save_test.sh $<TARGET_FILE:vrillox-headless>)
set_tests_properties(e2e.readonly_save PROPERTIES TIMEOUT 60)

add_executable(e2e-save-loop ${CMAKE_CURRENT_SOURCE_DIR}/e2e/save_loop.cpp)
target_link_libraries(e2e-save-loop PRIVATE vrillox_game vrillox_platform_headless)
add_test(NAME e2e.kill_during_save
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/kill_save_test.sh $<TARGET_FILE:e2e-save-loop> 200)
set_tests_properties(e2e.kill_during_save PROPERTIES TIMEOUT 60)

add_test(NAME e2e.hiscore_cases
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hiscore_cases_test.sh $<TARGET_FILE:vrillox-headless>)
set_tests_properties(e2e.hiscore_cases PROPERTIES TIMEOUT 120)

add_test(NAME e2e.replay
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/replay_test.sh $<TARGET_FILE:vrillox> $<TARGET_FILE:vrillox-headless>
    $<TARGET_FILE:foundation-close-window> ${E2E_KEEP})
set_tests_properties(e2e.replay PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)

# Two games online over loopback, each in a window of its own X server.
add_test(NAME e2e.online
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/online_test.sh $<TARGET_FILE:vrillox> $<TARGET_FILE:vrillox-headless>
    ${E2E_KEEP})
set_tests_properties(e2e.online PROPERTIES TIMEOUT 180 RESOURCE_LOCK xvfb)
