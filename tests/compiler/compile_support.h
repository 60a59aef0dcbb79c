// Compiles sources held in memory, for the compiler's tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "compiler/compiler.h"

// The case tables name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvel::test {

// Compiles `source` as "unit.bos", beside the other files given by path.
inline compiler::CompileResult CompileText(const std::string& source, const compiler::CompileOptions& options = {},
                                           const std::map<std::string, std::string>& files = {}) {
  compiler::MemoryFileReader reader;
  reader.Add("unit.bos", source);
  for (const auto& [path, bytes] : files) reader.Add(path, bytes);
  return compiler::CompileBos("unit.bos", reader, options);
}

// Every diagnostic, as the command line prints it.
inline std::vector<std::string> Messages(const compiler::CompileResult& r) {
  std::vector<std::string> out;
  for (const compiler::Diagnostic& d : r.diagnostics) out.push_back(compiler::FormatDiagnostic(d));
  return out;
}

}  // namespace quorvel::test
