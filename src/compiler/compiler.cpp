/*
 * Runs one BOS compilation from path to COB bytes. CompileBos preprocesses and parses the source,
 * generates code only while no error is recorded, then lays out the bytes and reads them back as a
 * check. The source set and the diagnostics are shared by these stages, so an error in one holds
 * back the later ones. At the end, errors that stem from missing include files are folded
 * together. PlaceOfWord later maps a code word back to a file and line through the places kept in
 * the result.
 */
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
  // Finds the last place that begins at or before the word, so places must stay sorted by word.
  // With places at words 0, 5 and 9, word 7 stops at 9 and steps back to 5.
  const auto after = std::upper_bound(r.places.begin(), r.places.end(), word,
                                      [](size_t w, const CodePlace& p) { return static_cast<int64_t>(w) < p.word; });
  if (after == r.places.begin()) return "";
  const SourcePos pos = std::prev(after)->pos;
  if (pos.line == 0 || pos.file >= r.files.size()) return "";
  return r.files[pos.file] + ":" + std::to_string(pos.line);
}

bool LooksCompiled(std::string_view bytes) { return bytes.substr(0, 64).find('\0') != std::string_view::npos; }

namespace {

bool LooksCompiled(const SourceSet& sources, const std::string& path) {
  const int64_t id = sources.Find(path);
  if (id < 0) return false;
  // The qualified name is needed: inside this namespace the two-argument overload hides the outer
  // one.
  return compiler::LooksCompiled(sources.File(static_cast<uint32_t>(id)).text);
}

// After an include file that was not found, the names it would have
// defined are undeclared wherever they are used: the first such error says
// so, and the rest fold into one line, so that the missing file stays the
// error to read.
void FoldMissingIncludeErrors(std::vector<Diagnostic>& list, const std::vector<std::string>& missing,
                              const std::string& path, bool stoppedEarly) {
  if (missing.empty()) return;
  auto undeclared = [](const Diagnostic& d) {
    // Matches on the wording of the messages, so a change to that text where the errors are raised
    // must be made here too.
    return d.severity == Severity::Error && (d.message.starts_with("use of undeclared identifier ") ||
                                             d.message.find(", not the undefined name ") != std::string::npos);
  };
  std::string files;
  // Joins the names as "a", "a or b" or "a, b or c", each quoted.
  for (size_t k = 0; k < missing.size(); ++k)
    files += (k == 0 ? "" : k + 1 == missing.size() ? " or " : ", ") + Quoted(missing[k]);
  size_t folded = 0;
  bool first = true;
  std::vector<Diagnostic> kept;
  for (Diagnostic& d : list) {
    if (!undeclared(d)) {
      kept.push_back(std::move(d));
    } else if (first) {
      d.message += " (likely defined in the include file " + files + ", which was not found)";
      kept.push_back(std::move(d));
      first = false;
    } else {
      ++folded;
    }
  }
  if (folded > 0) {
    kept.push_back({path, 0, 0,
                    std::to_string(folded) + " more undefined name" + (folded == 1 ? "" : "s") +
                        (stoppedEarly ? " before the compiler stopped" : "") + ", likely from " + files,
                    Severity::Error});
  }
  list = std::move(kept);
}

}  // namespace

CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options) {
  CompileResult result;
  result.dialect = options.dialect.value_or(Dialect{});
  SourceSet sources;
  // A limit of 0 is raised to 1.
  Diagnostics diags(sources, options.maxErrors == 0 ? 1 : options.maxErrors);
  Preprocessor pp(reader, sources, diags, options.includeDirs);
  std::string predefined;
  // Turned into source text, so these names go through the same macro handling as a written
  // #define.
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
      // The object outlives the call, so without this the scripts of the previous source would
      // remain in it.
      program.Clear();
      ParseProgram(pp, diags, options.dialect, result.dialect, program, result.use, options.dialectChosenBy);
      // Asked only when parsing gave no error, so a source that failed to parse does not also get
      // this message.
      if (!diags.AnyErrors() && program.scripts.empty())
        diags.FileError(path, "no script in this source: a COB file holds one at least");
      if (!diags.AnyErrors()) result.parts = GenerateCode(program, result.dialect, diags, result.places, result.use);
      result.engineNames = program.engineNames;
    }
  }
  for (size_t f = 0; f < sources.Size(); ++f) result.files.push_back(sources.File(static_cast<uint32_t>(f)).path);
  // Settled before the layout checks below, which add only warnings: a file too large for readers
  // still counts as compiled.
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
  FoldMissingIncludeErrors(result.diagnostics, pp.MissingIncludes(), path, diags.Full());
  return result;
}

}  // namespace quorvel::compiler
