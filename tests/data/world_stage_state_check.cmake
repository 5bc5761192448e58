# Each case: stage, round, players, then the expected width, height and
# Vrillox count; the quota must lie in its six values.
file(MAKE_DIRECTORY ${WORK})
set(cases
  "1 1 2 128 128 0"
  "1 5 2 256 256 0"
  "2 1 1 128 128 0"
  "2 4 1 512 256 0"
  "3 1 2 256 256 10"
  "3 3 1 512 512 13")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" v "${case}")
  list(GET v 0 stage)
  list(GET v 1 round)
  list(GET v 2 players)
  list(GET v 3 width)
  list(GET v 4 height)
  list(GET v 5 vrillox)
  execute_process(
    COMMAND ${HEADLESS} --seed 5 --start ${stage}:${round}:${players} --frames 2 --state ${WORK}/state.json
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE code
    TIMEOUT 30)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "stage ${stage} round ${round}: vrillox-headless ended with ${code}")
  endif()
  file(READ ${WORK}/state.json state)
  string(JSON gotWidth GET "${state}" mapWidth)
  string(JSON gotHeight GET "${state}" mapHeight)
  string(JSON gotVrillox GET "${state}" vrilloxCount)
  string(JSON quota GET "${state}" invaderQuota)
  string(JSON released GET "${state}" invadersReleased)
  string(JSON screen GET "${state}" GameScreen)
  if(NOT gotWidth EQUAL width OR NOT gotHeight EQUAL height OR NOT gotVrillox EQUAL vrillox)
    message(FATAL_ERROR "stage ${stage} round ${round} players ${players}: "
      "${gotWidth} x ${gotHeight} with ${gotVrillox} Vrillox, expected ${width} x ${height} with ${vrillox}")
  endif()
  math(EXPR low "(${round} * 7 + 5) * ${players}")
  math(EXPR high "${low} + 5")
  if(quota LESS low OR quota GREATER high OR NOT released EQUAL 0)
    message(FATAL_ERROR "stage ${stage} round ${round}: quota ${quota} released ${released}")
  endif()
  if(NOT screen EQUAL 1)
    message(FATAL_ERROR "stage ${stage} round ${round}: screen ${screen} after the build, expected play")
  endif()
endforeach()
