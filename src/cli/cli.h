// The command-line front end, callable from tests.
#pragma once

#include <ostream>

namespace quorvel {

// Runs the command line; returns the exit status (0 done, 1 the file could
// not be translated, 2 bad usage).
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace quorvel
