# run_headless(ARGS...): runs vrillox-headless (HEADLESS) in WORK with the
# arguments and --state, fails the test on a non-zero exit, and leaves the
# state JSON in the variable `state`.
function(run_headless)
  execute_process(
    COMMAND ${HEADLESS} ${ARGN} --state ${WORK}/state.json
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE code
    TIMEOUT 50)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vrillox-headless ${ARGN} ended with ${code}")
  endif()
  file(READ ${WORK}/state.json json)
  set(state "${json}" PARENT_SCOPE)
endfunction()
