// The BOS compiler: a source file and the headers it includes into a COB
// file, laid out as the compilers of the shipped files laid them out.
//
//   DiskFileReader disk;
//   CompileResult r = CompileBos("armpw.bos", disk, {.includeDirs = {"include"}});
//   print FormatDiagnostic(d) for d in r.diagnostics (warnings come with a file too)
//   if (r.ok) write r.bytes
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cob/cob_file.h"
#include "compiler/constants.h"
#include "compiler/dialect.h"
#include "compiler/file_reader.h"
#include "compiler/source.h"
#include "compiler/syntax.h"

namespace quorvel::compiler {

struct CompileOptions {
  // Folders searched for "#include" files after the including file's own.
  std::vector<std::string> includeDirs;
  // Macros defined before the source: {"NOHEATCLOUD", "128"} is
  // "#define NOHEATCLOUD 128".
  std::vector<std::pair<std::string, std::string>> defines;
  // The conventions to compile in. Without one, the source's own
  // "#pragma quorvel dialect" line, or the default; with one, it wins over
  // that line (with a warning where they differ).
  std::optional<Dialect> dialect;
  // Who chose `dialect`, as that warning ends.
  std::string dialectChosenBy = "as asked";
  // A compilation stops after this many errors.
  size_t maxErrors = 20;
  // False for a caller that wants the code only (the round trip compares
  // parts): no bytes are laid out, and so no warning about them is given.
  bool layOut = true;
};

struct CompileResult {
  bool ok = false;  // no error: parts and bytes (when laid out) are the file
  CobParts parts;
  std::vector<uint8_t> bytes;
  std::vector<Diagnostic> diagnostics;  // errors and warnings, in the order found
  Dialect dialect;                      // what it was compiled in
  DialectUse use;                       // the settings that could change its code
  // Where the code came from: the statement that laid out each run of words,
  // in code order; the files by SourcePos::file.
  std::vector<CodePlace> places;
  std::vector<std::string> files;
  // The names that took the engine's value, each said in a warning.
  std::vector<EngineNameUse> engineNames;

  size_t Count(Severity severity) const;
};

// "armpw.bos:12", the source line that laid out word `word` of the code;
// "" when none did.
std::string PlaceOfWord(const CompileResult& r, size_t word);

// A compiled file given for a source: zero bytes in its first words, which
// no text holds.
bool LooksCompiled(std::string_view bytes);
inline bool LooksCompiled(const std::vector<uint8_t>& bytes) {
  return LooksCompiled(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

[[nodiscard]] CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options = {});

}  // namespace quorvel::compiler
