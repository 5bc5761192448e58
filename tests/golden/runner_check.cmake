# The runner's options that the replays and the soak stand on: --hash is the
# same for the same frame, differs between frames and comes once per frame
# however often asked; a hash of a frame that never came fails; the monkey
# replays the same game for its seed and another game for another seed;
# --monkey needs --frames.
# -DHEADLESS=program -DWORK=directory
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(play name expectedCode)
  execute_process(COMMAND ${HEADLESS} ${ARGN} --state ${WORK}/${name}.json
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT code EQUAL expectedCode)
    message(FATAL_ERROR "${name}: exit code ${code}, expected ${expectedCode}\n${out}${err}")
  endif()
  if(EXISTS ${WORK}/${name}.json)
    file(READ ${WORK}/${name}.json state)
    set(${name} "${state}" PARENT_SCOPE)
  endif()
  set(${name}_output "${out}${err}" PARENT_SCOPE)
endfunction()

play(first 0 --seed 5 --frames 60 --hash 10 --hash 59 --hash 10)
play(again 0 --seed 5 --frames 60 --hash 10 --hash 59 --hash 10)
string(JSON h10 GET "${first}" frameHashes 10)
string(JSON h59 GET "${first}" frameHashes 59)
if(NOT h10 MATCHES "^[0-9a-f]+$" OR NOT h10 MATCHES "^................$")
  message(FATAL_ERROR "frame hash '${h10}' is not 16 hex digits")
endif()
string(JSON hashCount LENGTH "${first}" frameHashes)
if(NOT hashCount EQUAL 2)
  message(FATAL_ERROR "frames 10, 59 and 10 again gave ${hashCount} hashes, not 2")
endif()
if(h10 STREQUAL h59)
  message(FATAL_ERROR "frames 10 and 59 of the title hash alike: ${h10}")
endif()
if(NOT first STREQUAL again)
  message(FATAL_ERROR "the same run hashed differently:\n${first}\n${again}")
endif()

play(never 1 --seed 5 --frames 20 --hash 25)
if(NOT never_output MATCHES "frame 25 was never presented")
  message(FATAL_ERROR "no word of the missing frame: ${never_output}")
endif()
play(noFrames 2 --monkey 1)

play(monkeyA 0 --seed 2 --monkey 9 --frames 3000)
play(monkeyB 0 --seed 2 --monkey 9 --frames 3000)
play(monkeyC 0 --seed 2 --monkey 10 --frames 3000)
if(NOT monkeyA STREQUAL monkeyB)
  message(FATAL_ERROR "the monkey played seed 9 differently twice:\n${monkeyA}\n${monkeyB}")
endif()
if(monkeyA STREQUAL monkeyC)
  message(FATAL_ERROR "the monkey played seeds 9 and 10 alike")
endif()
if(NOT monkeyA_output MATCHES "every invariant held through 3000 frames")
  message(FATAL_ERROR "the monkey did not check the invariants: ${monkeyA_output}")
endif()
