// The BOS compiler: a source file and the headers it includes into a COB
// file, laid out as the compilers of the shipped files laid them out.
//
//   DiskFileReader disk;
//   CompileResult r = CompileBos("armpw.bos", disk, {.includeDirs = {"include"}});
//   print FormatDiagnostic(d) for d in r.diagnostics (warnings come with a file too)
//   if (r.ok) write r.bytes
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cob/cob_file.h"
#include "compiler/constants.h"
#include "compiler/dialect.h"
#include "compiler/file_reader.h"
#include "compiler/source.h"

namespace quorvel::compiler {

struct CompileOptions {
  // Folders searched for "#include" files after the including file's own.
  std::vector<std::string> includeDirs;
  // Macros defined before the source: {"NOHEATCLOUD", "128"} is
  // "#define NOHEATCLOUD 128".
  std::vector<std::pair<std::string, std::string>> defines;
  Dialect dialect = kTruncatingDialect;
  // A compilation stops after this many errors.
  size_t maxErrors = 20;
};

struct CompileResult {
  bool ok = false;                      // no error: parts and bytes are the file
  CobParts parts;
  std::vector<uint8_t> bytes;
  std::vector<Diagnostic> diagnostics;  // errors and warnings, in the order found

  size_t Count(Severity severity) const;
};

CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options = {});

}  // namespace quorvel::compiler
