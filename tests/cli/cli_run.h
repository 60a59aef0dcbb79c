// Runs quorvel-cli in-process, with string streams for its output.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"

namespace quorvel::test {

struct CliRun {
  int status;
  std::string out, err;
};

// `args` without the program name; `errIsTerminal` as if standard error were a terminal.
inline int RunQuorvelCliOn(std::vector<std::string> args, std::ostream& out, std::ostream& err,
                           bool errIsTerminal = false) {
  args.insert(args.begin(), "quorvel-cli");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return RunCli(static_cast<int>(args.size()), argv.data(), out, err, errIsTerminal);
}

inline CliRun RunQuorvelCli(std::vector<std::string> args, bool errIsTerminal = false) {
  std::ostringstream out, err;
  const int status = RunQuorvelCliOn(std::move(args), out, err, errIsTerminal);
  return {status, out.str(), err.str()};
}

}  // namespace quorvel::test
