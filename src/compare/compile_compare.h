// Compiles every BOS source of a folder and compares the result with the
// COB file of the same base name in another folder: whole files, and the
// code words of each script.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace quorvel::compare {

struct ScriptDifference {
  std::string script;
  size_t oursScript = 0;  // its index in our file's table
  // First word that differs, counted from the script's first word; jump
  // targets are compared relative to the script, script numbers by name.
  size_t word = 0;
  int64_t ours = 0, shipped = 0;  // the words there; -1 past the end
  std::string oursText, shippedText;
  // Where the two have the same instructions, what their differing
  // operands are (numbers, pieces, variables, ...), by the words of
  // OperandKinds; empty where the instructions themselves differ.
  std::vector<std::string> operandsThatDiffer;
};

struct FileComparison {
  std::string base;  // "armpw"
  enum class Outcome {
    Identical,      // the bytes are the shipped file's
    ScriptsDiffer,  // compiled, with the same names; some scripts differ
    NamesDiffer,    // compiled; script or piece names or the static count differ
    CompileErrors,  // did not compile
    NoShippedFile,  // nothing to compare with
  } outcome = Outcome::Identical;
  // The dialect that matched most scripts (the earliest tried when equal).
  compiler::Dialect dialect;
  size_t shippedScripts = 0;
  size_t identicalScripts = 0;  // shipped scripts whose words ours match
  std::vector<ScriptDifference> differences;
  std::vector<std::string> notes;  // errors, name differences
};

struct CorpusComparison {
  size_t sources = 0;
  size_t identicalFiles = 0;
  size_t scripts = 0;  // of the shipped files compared
  size_t identicalScripts = 0;
  // Files and scripts identical in each dialect found, by its --dialect text.
  std::map<std::string, size_t> filesByDialect, scriptsByDialect;
  std::vector<FileComparison> files;
};

// The dialects worth trying for a source whose default compilation used
// `use`: every combination of the settings it depends on, the default
// first, then the fewest and most common changes first.
std::vector<compiler::Dialect> CandidateDialects(const compiler::DialectUse& use);

// A source compiled in the dialect that gives the most scripts of a shipped
// file (of equals, the first of CandidateDialects). The given dialect in
// `options` is ignored.
struct LikeMatch {
  compiler::CompileResult result;
  FileComparison comparison;
};
[[nodiscard]] LikeMatch CompileLike(const std::string& path, compiler::FileReader& reader,
                                    compiler::CompileOptions options, const std::vector<uint8_t>& shipped);

// Sources are the *.bos files of sourceDir in sorted order; each COB file is
// found in cobDir by base name, in any letter case. Each is compiled in the
// dialect that gives the most scripts of its shipped file (CompileLike).
CorpusComparison CompareCorpus(const std::string& sourceDir, const std::string& cobDir, compiler::FileReader& reader,
                               const compiler::CompileOptions& options);

// Compares one compilation with a shipped file.
FileComparison CompareModule(const std::string& base, const compiler::CompileResult& ours,
                             const std::vector<uint8_t>& shipped);

// One line on why the differing scripts of a comparison differ, as far as
// their words show: the same statements with other operands (a source
// changed after its file was built), or other statements. Empty when no
// script differs.
std::string WhyScriptsDiffer(const FileComparison& f);

// The report: one line per file that is not identical, its differing
// scripts, and the totals.
void PrintReport(const CorpusComparison& c, std::ostream& out);

}  // namespace quorvel::compare
