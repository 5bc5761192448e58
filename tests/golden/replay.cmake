# Plays one golden replay in a fresh directory and compares its state with the
# expected file. With VRILLOX_GOLDEN_REGENERATE=1 in the environment it writes
# the expected file instead (scripts/regenerate-golden.sh).
# -DHEADLESS=program -DTESTS=tests/ folder -DNAME=replay -DWORK=directory
# [-DEXTRA=more arguments]: a variant of the run, compared with the same
# expected file and never writing it.
include(${TESTS}/data/run_headless.cmake)
file(STRINGS ${TESTS}/golden/replays.txt lines REGEX "^${NAME} +\\|")
list(LENGTH lines found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "golden/replays.txt has ${found} lines for ${NAME}")
endif()
string(REPLACE "@tests@" "${TESTS}" line "${lines}")
string(REPLACE "|" ";" fields "${line}")
list(GET fields 1 hiscore)
list(GET fields 2 arguments)
string(STRIP "${hiscore}" hiscore)
separate_arguments(arguments UNIX_COMMAND "${arguments}")

# A directory of its own, so that no run sees the hiscore file of another.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(NOT hiscore STREQUAL "-")
  file(COPY_FILE ${hiscore} ${WORK}/Hiscore.vrx)
endif()
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
run_headless(${arguments} ${extra})

set(expected ${TESTS}/golden/${NAME}.json)
if("$ENV{VRILLOX_GOLDEN_REGENERATE}" STREQUAL "1")
  if(DEFINED EXTRA)
    return()
  endif()
  file(WRITE ${expected} "${state}")
  message(STATUS "wrote ${expected}")
  return()
endif()
if(NOT EXISTS ${expected})
  message(FATAL_ERROR "no ${expected}: scripts/regenerate-golden.sh writes it")
endif()
file(READ ${expected} want)
if(NOT state STREQUAL want)
  execute_process(COMMAND diff -u ${expected} ${WORK}/state.json OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the ${NAME} replay no longer plays as recorded:\n${difference}\n"
                      "If the change is intended, run scripts/regenerate-golden.sh and say why in the commit.")
endif()
message(STATUS "${NAME} plays as recorded")
