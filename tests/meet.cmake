# The meeting server: its messages, and the server driven on loopback by small
# clients of the tests' own.
file(GLOB VRILLOX_MEET_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/meet/*_test.cpp)
add_executable(vrillox-meet-tests ${VRILLOX_MEET_TEST_SOURCES})
target_link_libraries(vrillox-meet-tests PRIVATE vrillox_meet GTest::gtest GTest::gtest_main)
gtest_discover_tests(vrillox-meet-tests TEST_PREFIX Meet/ DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
target_include_directories(vrillox-meet-tests PRIVATE ${CMAKE_SOURCE_DIR})

add_test(NAME Meet/program COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/meet/program_test.sh $<TARGET_FILE:vrillox-meet>)
set_tests_properties(Meet/program PROPERTIES TIMEOUT 60)
add_test(NAME Meet/systemd_unit COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/meet/unit_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(Meet/systemd_unit PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
