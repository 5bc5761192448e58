# The game built for wasm and run by node must be the same game to the bit as
# this build. The fixture web.build makes it with scripts/web.sh in build-web/
# (its libraries once, into build-web/cache), using this build's asset programs.
set(webBuild ${CMAKE_SOURCE_DIR}/build-web)
set(webHeadless ${webBuild}/game/vrillox-headless)
set(webWork ${CMAKE_CURRENT_BINARY_DIR}/web)

add_test(NAME web.build
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web.sh --build-only --build ${webBuild} --native ${CMAKE_BINARY_DIR})
# From a cold cache on two cores the libraries take most of it.
set_tests_properties(web.build PROPERTIES FIXTURES_SETUP web TIMEOUT 2400 LABELS web PROCESSORS 2)

function(web_test name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED web LABELS web ${ARGN})
endfunction()

# Every golden replay, with and without its frames run again from their
# snapshots, against the same expected files. EXTRA is set for every run so
# that regenerating the golden files never takes this build's output.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/golden/replays.txt goldenLines REGEX "^[a-z0-9_]+ +\\|")
foreach(line IN LISTS goldenLines)
  string(REGEX MATCH "^[a-z0-9_]+" name "${line}")
  foreach(variant "" ".sync")
    set(extra "")
    if(variant STREQUAL ".sync")
      set(extra "--sync-test 8")
    endif()
    add_test(NAME web.golden.${name}${variant}
      COMMAND ${CMAKE_COMMAND} -DHEADLESS=${webHeadless} -DTESTS=${CMAKE_CURRENT_SOURCE_DIR} -DNAME=${name}
        -DWORK=${webWork}/golden/${name}${variant} "-DEXTRA=${extra}"
        -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/replay.cmake)
    web_test(web.golden.${name}${variant} TIMEOUT 240)
  endforeach()
endforeach()

# 100,000 frames of the monkey on both builds side by side: the same state,
# picture hashes through titles, play and pages, hiscore file and recordings.
set(monkeyHashes 1 10000 20000 30000 40000 50000 60000 70000 80000 90000 99999)
list(TRANSFORM monkeyHashes PREPEND "--hash;" OUTPUT_VARIABLE monkeyHashArguments)
list(LENGTH monkeyHashes monkeyHashCount)
add_test(NAME web.monkey_100000
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/node/same_run_test.sh $<TARGET_FILE:vrillox-headless> ${webHeadless}
    ${webWork}/monkey ${monkeyHashCount} -- --monkey 7 --frames 100000 --record-games ${monkeyHashArguments})
web_test(web.monkey_100000 TIMEOUT 600 PROCESSORS 2)

# The hiscore file's cases through the wasm file code, whose keeping aside
# and refusal of what is not a regular file differ in how, not in what.
add_test(NAME web.hiscore_cases COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/hiscore_cases_test.sh ${webHeadless})
web_test(web.hiscore_cases TIMEOUT 240)

# Without ENet, hosting and joining fail and say why.
add_test(NAME web.online_unoffered
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/node/online_unoffered_test.sh ${webHeadless})
web_test(web.online_unoffered TIMEOUT 60)

# The unit tests built for wasm (vrillox-tests-web, without the ENet, relay,
# SDL-yardstick and symbol-table files), but for those that need what only a
# native process has: stderr captured through dup2, a second user (fork and
# setuid), sockets, FIFOs, the process's umask, or a real link. The native
# run has them all; web.hiscore_cases checks the same files and words through
# whole wasm runs.
set(webUnitOnlyNative
  # stderr capture
  HiscoreTest.FilesTheGameWouldNotHaveWritten HiscoreTest.ADamagedFileNeverReplacesAnEarlierOne
  HiscoreTest.ASaveThatFailsAfterTheKeepAsideSucceedsNextTime HiscoreSaveFailureTest.WriteFailsPartWay
  GameRecorderTest.AFailedWriteIsToldOnceAndTheGameGoesOn
  # a second user
  FileTest.ReadWithoutPermissionIsUnreadable FileTest.ReplaceInADirectoryWithoutWriteRightsFails
  HiscoreTest.AFileThatCouldNotBeReadIsNeverWrittenOver HiscoreTest.ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver
  HiscoreSaveFailureTest.DirectoryWithoutWriteRights
  # sockets and FIFOs
  FileTest.ReadTellsTheOutcomesApart FileTest.OnlyARegularFileIsReplaced
  HiscoreTest.OnlyARegularFileIsReadAndNothingElseIsWrittenOver
  # the umask
  FileTest.ReplaceCreatesANewFileWithTheUsualMode HiscoreTest.TheSaveKeepsTheModeOfTheFile
  # a real link
  VirtualNet.ResetGoesBackToRealLinksAndDropsTheVirtualOnes OnlineWindowTest.*)
list(JOIN webUnitOnlyNative ":" webUnitFilter)
add_test(NAME web.unit_tests COMMAND ${webBuild}/game/vrillox-tests-web --gtest_filter=-${webUnitFilter})
web_test(web.unit_tests TIMEOUT 300 WORKING_DIRECTORY ${webWork})
file(MAKE_DIRECTORY ${webWork})
