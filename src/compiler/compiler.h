// The BOS compiler: a source file and the headers it includes into a COB
// file, laid out as the compilers of the shipped files laid them out.
//
//   DiskFileReader disk;
//   CompileResult r = CompileBos("armpw.bos", disk, {.includeDirs = {"include"}});
//   if (r.ok) write r.bytes; else print FormatDiagnostic(d) for d in r.diagnostics
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/cob_module.h"
#include "compiler/constants.h"
#include "compiler/file_reader.h"
#include "compiler/source.h"

namespace quorvel::compiler {

// The details in which the compilers of the shipped files differ. Most
// files were built by the first of the dialects below.
struct Dialect {
  Rounding rounding = Rounding::TowardZero;  // of [ ] and < > constants
  int64_t linearScale = kLinearScale;        // words of one [1]
  bool returnNewLocal = false;               // "return;" returns a new local (0), not a pushed 0
  bool operator==(const Dialect&) const = default;
};
inline constexpr Dialect kTruncatingDialect{};
inline constexpr Dialect kRoundingDialect{Rounding::Nearest, kLinearScale, true};
inline constexpr Dialect kTruncatingSmallUnitDialect{Rounding::TowardZero, kSmallLinearScale, false};
inline constexpr Dialect kRoundingSmallUnitDialect{Rounding::Nearest, kSmallLinearScale, true};

struct CompileOptions {
  // Folders searched for "#include" files after the including file's own.
  std::vector<std::string> includeDirs;
  Dialect dialect = kTruncatingDialect;
  // A compilation stops after this many errors.
  size_t maxErrors = 20;
};

struct CompileResult {
  bool ok = false;                      // no error: module and bytes are the file
  CobModule module;
  std::vector<uint8_t> bytes;
  std::vector<Diagnostic> diagnostics;  // in the order found
};

CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options = {});

}  // namespace quorvel::compiler
