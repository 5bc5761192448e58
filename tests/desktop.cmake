# The desktop side of the game: installation, the desktop entry, the metainfo,
# the launcher and its data directory, and the two command line options.
add_test(NAME desktop.install
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} io.github.vrillox.Vrillox)
# One Xvfb at a time: xvfb-run -a may pick the same display for two at once.
set_tests_properties(desktop.install PROPERTIES TIMEOUT 90 RESOURCE_LOCK xvfb)

add_test(NAME desktop.command_line
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/command_line_test.sh $<TARGET_FILE:vrillox> ${PROJECT_VERSION})
set_tests_properties(desktop.command_line PROPERTIES TIMEOUT 30)
