/* Nothing to undo of begin_code.h. */
