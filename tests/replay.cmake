# Recordings: every golden run recorded and played back, and each game it
# wrote into replays/; a game with redefined keys; files that cannot be played.
set(replayList ${CMAKE_CURRENT_SOURCE_DIR}/golden/replays.txt)
# The games each run records: the headless calendar starts at 2000-01-01
# 00:00:00 and pages take about 31 ms a frame, so F2 at frame 80 is second 2;
# the score is the game's last (golden/NAME.json) as its bar shows it, with
# the fixed 0 after its digits; the full game enters the fighters' table.
set(games_stage1_invasion 20000101-000000-1p-120.vrxreplay)
set(games_stage2_maze 20000101-000000-1p-250.vrxreplay)
set(games_stage3_final_battle 20000101-000000-1p-1300.vrxreplay)
set(games_two_player_split 20000101-000002-2p-0.vrxreplay)
set(games_full_game 20000101-000000-1p-0-hiscore.vrxreplay)
file(STRINGS ${replayList} replayLines REGEX "^[a-z0-9_]+ +\\|")
foreach(line IN LISTS replayLines)
  string(REPLACE "@tests@" "${CMAKE_CURRENT_SOURCE_DIR}" line "${line}")
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 hiscore)
  list(GET fields 2 arguments)
  string(STRIP "${name}" name)
  string(STRIP "${hiscore}" hiscore)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  add_test(NAME replay.${name}
    COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:vrillox-headless> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/replay/${name}
      -DHISCORE=${hiscore} "-DARGS=${arguments}" -DGAMES=${games_${name}} -P ${CMAKE_CURRENT_SOURCE_DIR}/replay/record_replay.cmake)
  set_tests_properties(replay.${name} PROPERTIES TIMEOUT 120)
endforeach()

# Fire is on F now: shots were fired only if the recording kept the new keys.
add_test(NAME replay.redefined_keys
  COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:vrillox-headless> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/replay/redefined_keys
    -DHISCORE=- -DGAMES=20000101-000004-1p-0.vrxreplay "-DARGS=--seed;5;--frames;600;--script;${CMAKE_CURRENT_SOURCE_DIR}/replay/redefined_keys.script;--hash;350;--hash;599"
    "-DEXPECT=\"ShotsFired\": \\[[1-9]" -P ${CMAKE_CURRENT_SOURCE_DIR}/replay/record_replay.cmake)
set_tests_properties(replay.redefined_keys PROPERTIES TIMEOUT 120)

add_test(NAME replay.bad_files COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/replay/bad_files_test.sh $<TARGET_FILE:vrillox-headless>)
set_tests_properties(replay.bad_files PROPERTIES TIMEOUT 60)
