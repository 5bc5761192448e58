# The libFuzzer targets: a clang build of their own (tests/fuzz), made with the
# rest, and a few seconds of each on its seeds in ctest. New inputs go to a
# scratch corpus in the build tree, findings beside it; the seeds stay as they are.
include(ExternalProject)
find_program(VRILLOX_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(VRILLOX_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(vrillox-fuzz
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
  BINARY_DIR ${VRILLOX_FUZZ_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VRILLOX_CLANGXX} -DVRILLOX_VERSION=${PROJECT_VERSION}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# A net input may be as long as the longest packet: the start, 4 MiB and its
# five bytes of kind and size.
set(VRILLOX_FUZZ_ARGS_net -max_len=4194309)
set(VRILLOX_FUZZ_ARGS_session -max_len=8192)
# A relayed message may carry the game's largest packet.
set(VRILLOX_FUZZ_ARGS_meet -max_len=4194321)
foreach(target hiscore wave bitmap net replay session meet)
  set(work ${VRILLOX_FUZZ_DIR}/work/${target})
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME fuzz.${target}
    COMMAND ${VRILLOX_FUZZ_DIR}/fuzz-${target} -max_total_time=3 -print_final_stats=1 ${VRILLOX_FUZZ_ARGS_${target}}
      -artifact_prefix=${work}/ ${work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
  # In its work folder: the session keeps the replay of a desync and the host's hiscores where it runs.
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 60 WORKING_DIRECTORY ${work})
endforeach()
