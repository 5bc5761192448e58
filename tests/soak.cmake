# The soak: the monkey plays 100,000 frames (five runs of 20,000) on the
# build with AddressSanitizer and UndefinedBehaviorSanitizer, every invariant
# checked after every frame and every game recorded into replays/. scripts/test.sh builds that program in build-asan/;
# without it the test is skipped, and says so.
set(VRILLOX_SOAK_HEADLESS "${CMAKE_SOURCE_DIR}/build-asan/vrillox-headless" CACHE FILEPATH
    "The sanitizer build of vrillox-headless that the soak test plays")
if(VRILLOX_SANITIZE)
  set(soakHeadless $<TARGET_FILE:vrillox-headless>)
else()
  set(soakHeadless ${VRILLOX_SOAK_HEADLESS})
endif()
add_test(NAME soak.monkey COMMAND ${CMAKE_SOURCE_DIR}/scripts/soak.sh ${soakHeadless} 100000 --record-games)
set_tests_properties(soak.monkey PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 PROCESSORS 2)
# The same play with every frame run a second time from its snapshot, eight at
# a time, as a rollback would: any state the snapshot misses shows.
add_test(NAME soak.sync COMMAND ${CMAKE_SOURCE_DIR}/scripts/soak.sh ${soakHeadless} 100000 --sync-test 8)
set_tests_properties(soak.sync PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 PROCESSORS 2)

# The invariant checks and the sync test themselves, in the unit tests.
target_sources(vrillox-tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/headless/invariants.cpp
  ${CMAKE_SOURCE_DIR}/tools/headless/sync_test.cpp)

# Thrust held in open space for 25,000 frames takes the ship to the edge of
# the fixed-point range, where it must stop with every invariant intact.
add_test(NAME soak.thrust_held
  COMMAND $<TARGET_FILE:vrillox-headless> --start 3:1:1 --frames 25000 --check-invariants
    --script ${CMAKE_CURRENT_SOURCE_DIR}/soak/thrust_held.script)
set_tests_properties(soak.thrust_held PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "every invariant held through 25000 frames")
