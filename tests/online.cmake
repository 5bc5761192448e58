# The online sessions run pairs of vrillox-headless with the relay between them.
add_dependencies(vrillox-tests vrillox-headless)
target_compile_definitions(vrillox-tests PRIVATE VRILLOX_HEADLESS="$<TARGET_FILE:vrillox-headless>"
  VRILLOX_VERSION="${PROJECT_VERSION}")
