# The two programs from outside: vrillox-headless with its options, and the
# real game's window under Xvfb.
add_test(NAME foundation.headless
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/foundation/headless_test.sh $<TARGET_FILE:vrillox-headless>)
set_tests_properties(foundation.headless PROPERTIES TIMEOUT 60)

find_package(X11 REQUIRED)
add_executable(foundation-close-window ${CMAKE_CURRENT_SOURCE_DIR}/foundation/close_window.c)
target_link_libraries(foundation-close-window PRIVATE X11::X11)
add_test(NAME foundation.window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/foundation/window_test.sh $<TARGET_FILE:vrillox> $<TARGET_FILE:foundation-close-window>)
set_tests_properties(foundation.window PROPERTIES TIMEOUT 90 RESOURCE_LOCK xvfb)

# The SDL backend's message queue and joysticks, under Xvfb.
add_executable(foundation-sdl-tests ${CMAKE_CURRENT_SOURCE_DIR}/foundation/sdl_backend_test.cpp)
target_link_libraries(foundation-sdl-tests PRIVATE vrillox_platform_sdl GTest::gtest GTest::gtest_main)
add_test(NAME foundation.sdl_backend COMMAND xvfb-run -a $<TARGET_FILE:foundation-sdl-tests>)
set_tests_properties(foundation.sdl_backend PROPERTIES TIMEOUT 60 RESOURCE_LOCK xvfb)

# What the SDL backend draws over the picture, and the names of its
# screenshots; a program of its own, since a close request is sent once a run.
add_executable(foundation-sdl-overlay-tests
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/sdl_overlay_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/foundation/sdl_screenshot_test.cpp)
target_link_libraries(foundation-sdl-overlay-tests PRIVATE vrillox_platform_sdl GTest::gtest GTest::gtest_main)
add_test(NAME foundation.sdl_overlay COMMAND xvfb-run -a $<TARGET_FILE:foundation-sdl-overlay-tests>)
set_tests_properties(foundation.sdl_overlay PROPERTIES TIMEOUT 60 RESOURCE_LOCK xvfb)
