#include "compiler/compiler.h"

#include <algorithm>
#include <iterator>

#include "cob/words.h"
#include "compiler/codegen.h"
#include "compiler/parser.h"
#include "compiler/preprocessor.h"

namespace quorvel::compiler {

size_t CompileResult::Count(Severity severity) const {
  return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                           [&](const Diagnostic& d) { return d.severity == severity; }));
}

std::string PlaceOfWord(const CompileResult& r, size_t word) {
  const auto after = std::upper_bound(r.places.begin(), r.places.end(), word,
                                      [](size_t w, const CodePlace& p) { return static_cast<int64_t>(w) < p.word; });
  if (after == r.places.begin()) return "";
  const SourcePos pos = std::prev(after)->pos;
  if (pos.line == 0 || pos.file >= r.files.size()) return "";
  return r.files[pos.file] + ":" + std::to_string(pos.line);
}

namespace {

// A compiled file given for a source: zero bytes in its first words, which
// no text holds.
bool LooksCompiled(const SourceSet& sources, const std::string& path) {
  const int64_t id = sources.Find(path);
  if (id < 0) return false;
  const std::string_view text = sources.File(static_cast<uint32_t>(id)).text;
  return text.substr(0, 64).find('\0') != std::string_view::npos;
}

}  // namespace

CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options) {
  CompileResult result;
  result.dialect = options.dialect.value_or(Dialect{});
  SourceSet sources;
  Diagnostics diags(sources, options.maxErrors == 0 ? 1 : options.maxErrors);
  Preprocessor pp(reader, sources, diags, options.includeDirs);
  std::string predefined;
  for (const auto& [name, value] : options.defines) predefined += "#define " + name + " " + value + "\n";
  if (pp.Begin(path, predefined)) {
    if (LooksCompiled(sources, path)) {
      diags.FileError(path,
                      "this looks like a compiled COB file, not a BOS source: --compile takes the source, "
                      "and a COB file is translated without it");
    } else {
      // Kept for the thread: a batch compiles one source after another, and
      // the node lists keep the room the largest one grew them to.
      thread_local Program program;
      program.Clear();
      ParseProgram(pp, diags, options.dialect, result.dialect, program, result.use);
      if (!diags.AnyErrors() && program.scripts.empty())
        diags.FileError(path, "no script in this source: a COB file holds one at least");
      if (!diags.AnyErrors()) result.parts = GenerateCode(program, result.dialect, diags, result.places, result.use);
      result.engineNames = program.engineNames;
    }
  }
  for (size_t f = 0; f < sources.Size(); ++f) result.files.push_back(sources.File(static_cast<uint32_t>(f)).path);
  result.ok = !diags.AnyErrors();
  if (result.ok && options.layOut) {
    result.bytes = CobFile::LayOut(result.parts);
    // A file that readers refuse is still written, as asked, but said so.
    if (result.bytes.size() > static_cast<size_t>(kCobImageSize)) {
      diags.FileWarning(path, "the file is " + std::to_string(result.bytes.size()) +
                                  " bytes, more than the 131072 that COB readers take: the game and translators "
                                  "refuse it");
    } else if (const CobRead read = CobFile::FromBytes(result.bytes); !read.file) {
      diags.FileWarning(path, "COB readers refuse the file this writes: " + read.refusal.reason);
    }
  }
  result.diagnostics = diags.Take();
  return result;
}

}  // namespace quorvel::compiler
