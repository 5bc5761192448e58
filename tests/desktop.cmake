# The desktop side of the game: installation, the desktop entry, the metainfo,
# the launcher and its data directory, the two command line options, scripts/play.sh
# and the Debian package.
add_test(NAME desktop.install
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} io.github.vrillox.Vrillox)
# One Xvfb at a time: xvfb-run -a may pick the same display for two at once.
set_tests_properties(desktop.install PROPERTIES TIMEOUT 90 RESOURCE_LOCK xvfb)

add_test(NAME desktop.command_line
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/command_line_test.sh $<TARGET_FILE:vrillox> ${PROJECT_VERSION})
set_tests_properties(desktop.command_line PROPERTIES TIMEOUT 30)

add_test(NAME desktop.play
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/play_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(desktop.play PROPERTIES TIMEOUT 30)

# The package as Debian's checker sees it: built afresh, then lintian.
add_test(NAME desktop.lintian
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/lintian_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(desktop.lintian PROPERTIES TIMEOUT 120)
