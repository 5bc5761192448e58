# The network tests start the relay vrillox-netem themselves.
add_dependencies(vrillox-tests vrillox-netem)
target_compile_definitions(vrillox-tests PRIVATE VRILLOX_NETEM="$<TARGET_FILE:vrillox-netem>")
