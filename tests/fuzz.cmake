# The libFuzzer targets: a clang build of their own (tests/fuzz), made with the
# rest, and a few seconds of each on its seeds in ctest. New inputs go to a
# scratch corpus in the build tree, findings beside it; the seeds stay as they are.
include(ExternalProject)
find_program(VRILLOX_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(VRILLOX_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(vrillox-fuzz
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
  BINARY_DIR ${VRILLOX_FUZZ_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VRILLOX_CLANGXX}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

foreach(target hiscore wave bitmap net replay)
  set(work ${VRILLOX_FUZZ_DIR}/work/${target})
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME fuzz.${target}
    COMMAND ${VRILLOX_FUZZ_DIR}/fuzz-${target} -max_total_time=3 -print_final_stats=1
      -artifact_prefix=${work}/ ${work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 60)
endforeach()
