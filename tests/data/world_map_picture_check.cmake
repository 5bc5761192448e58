# Pictures of whole worlds from vrillox-headless --map: 4 pixels per cell,
# the same picture for the same seed, another one for another seed.
file(MAKE_DIRECTORY ${WORK})

# Width and height from the PNG header.
function(png_size path width height)
  file(READ ${path} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is not a PNG file")
  endif()
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${width} ${w} PARENT_SCOPE)
  set(${height} ${h} PARENT_SCOPE)
endfunction()

function(picture seed map file)
  file(REMOVE ${WORK}/${file})
  execute_process(
    COMMAND ${HEADLESS} --seed ${seed} --map ${map}:${WORK}/${file}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE code
    TIMEOUT 30)
  if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/${file})
    message(FATAL_ERROR "--map ${map} with seed ${seed}: vrillox-headless ended with ${code}")
  endif()
endfunction()

set(cases "1:1:2 512 512" "2:1:1 512 512" "2:4:1 2048 1024" "3:1:1 1024 1024")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" v "${case}")
  list(GET v 0 map)
  list(GET v 1 width)
  list(GET v 2 height)
  string(REPLACE ":" "_" name "${map}")
  picture(3 ${map} ${name}.png)
  png_size(${WORK}/${name}.png w h)
  if(NOT w EQUAL width OR NOT h EQUAL height)
    message(FATAL_ERROR "--map ${map}: ${w} x ${h}, expected ${width} x ${height}")
  endif()
endforeach()

picture(3 2:1:1 again.png)
picture(4 2:1:1 other.png)
file(SHA256 ${WORK}/2_1_1.png first)
file(SHA256 ${WORK}/again.png again)
file(SHA256 ${WORK}/other.png other)
if(NOT first STREQUAL again)
  message(FATAL_ERROR "the same seed drew two different mazes")
endif()
if(first STREQUAL other)
  message(FATAL_ERROR "two seeds drew the same maze")
endif()
