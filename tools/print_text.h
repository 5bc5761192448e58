// The texts a program answers an option with, such as --help.
#pragma once

namespace vx {

// Writes text to stdout and answers 0; when it cannot be written, says why on
// stderr ("PROGRAM: cannot write the WHAT text: reason") and answers 1, for a
// text lost is a failure.
int printText(const char* program, const char* text, const char* what);

}  // namespace vx
