# Runs tests/data/screens_full_game.script in a fresh directory that holds
# screens_full_game_start.vrx as its hiscore file (every fighter at 0 points,
# so the game's score takes the first place), then checks the file it leaves.
include(${CMAKE_CURRENT_LIST_DIR}/run_headless.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${DATA}/screens_full_game_start.vrx ${WORK}/Hiscore.vrx)

run_headless(--seed 7 --script ${DATA}/screens_full_game.script)
string(JSON screen GET "${state}" GameScreen)
string(JSON lives GET "${state}" Lives 0)
string(JSON score GET "${state}" Score 0)
if(NOT screen EQUAL 11 OR NOT lives EQUAL -1)
  message(FATAL_ERROR "expected the title after a lost game, got screen ${screen} with lives ${lives}")
endif()
if(EXISTS ${WORK}/Hiscore.vrx.tmp)
  message(FATAL_ERROR "the temporary hiscore file was left behind")
endif()

file(READ ${DATA}/screens_full_game_start.vrx old HEX)
file(READ ${WORK}/Hiscore.vrx saved HEX)
string(LENGTH "${saved}" length)
if(NOT length EQUAL 2640)
  message(FATAL_ERROR "Hiscore.vrx holds ${length} hex digits, not 1320 bytes")
endif()

# Place 0: "Tester" and its NUL written over the old first name field, whose
# remaining bytes stay; the score as 16 bits, low byte first.
set(name "546573746572")  # Tester
string(SUBSTRING "${old}" 14 114 leftOver)
math(EXPR low "${score} % 256" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR high "${score} / 256" OUTPUT_FORMAT HEXADECIMAL)
foreach(byte low high)
  string(SUBSTRING "${${byte}}" 2 -1 ${byte})
  string(LENGTH "${${byte}}" n)
  if(n EQUAL 1)
    set(${byte} "0${${byte}}")
  endif()
  string(TOLOWER "${${byte}}" ${byte})
endforeach()
# Places 1 to 9: the old places 0 to 8, the old place 9 dropped; the teams as they were.
string(SUBSTRING "${old}" 0 1188 shifted)
string(SUBSTRING "${old}" 1320 1320 teams)
set(expected "${name}00${leftOver}${low}${high}${shifted}${teams}")

if(NOT saved STREQUAL expected)
  foreach(offset RANGE 0 2638 2)
    string(SUBSTRING "${saved}" ${offset} 2 a)
    string(SUBSTRING "${expected}" ${offset} 2 b)
    if(NOT a STREQUAL b)
      math(EXPR at "${offset} / 2")
      message(FATAL_ERROR "Hiscore.vrx differs first at byte ${at}: ${a}, expected ${b}")
    endif()
  endforeach()
endif()
message(STATUS "Hiscore.vrx as expected, the new entry scoring ${score}")
