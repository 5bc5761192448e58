# The meeting server: its messages, and the server driven on loopback by small
# clients of the tests' own.
file(GLOB VRILLOX_MEET_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/meet/*_test.cpp)
add_executable(vrillox-meet-tests ${VRILLOX_MEET_TEST_SOURCES})
target_link_libraries(vrillox-meet-tests PRIVATE vrillox_game GTest::gtest GTest::gtest_main)
gtest_discover_tests(vrillox-meet-tests TEST_PREFIX Meet/ DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
