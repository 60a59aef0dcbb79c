// The command-line front end, callable from tests.
#pragma once

#include <ostream>

namespace quorvel {

// Runs the command line; returns the exit status (0 every file translated,
// 1 a file could not be read, was refused or its text could not be written,
// 2 bad usage). `errIsTerminal` turns on the progress line of a batch run.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace quorvel
