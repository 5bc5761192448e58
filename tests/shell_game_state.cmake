# The snapshot's list of globals is checked against the symbol table of the game library.
target_compile_definitions(vrillox-tests PRIVATE
  VRILLOX_GAME_LIBRARY="$<TARGET_FILE:vrillox_game>" VRILLOX_OBJDUMP="${CMAKE_OBJDUMP}")
