// The real files through the round trip: every script of every file comes
// back from its structured text, and for the files whose sources the mod
// ships, the structured text compiles to the code its source compiles to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "cob/instructions.h"
#include "compiler/compiler.h"
#include "decompiler/decompiler.h"
#include "decompiler/round_trip.h"
#include "decompiler/structured_open.h"
#include "support/game_run.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Words from `start`, jump targets counted from there.
std::vector<int32_t> Relative(std::vector<int32_t> words, int32_t start) {
  const auto word = [&words](int64_t i) { return words[static_cast<size_t>(i)]; };
  for (int64_t i = 0; i < static_cast<int64_t>(words.size());) {
    const Instruction ins = DecodeAt(word, i, static_cast<int64_t>(words.size()));
    if (ins.Jumps()) words[static_cast<size_t>(i) + 1] -= start;
    i += ins.size;
  }
  return words;
}

// The words of the compiled script of that name; none when there is none.
std::optional<std::vector<int32_t>> CompiledWords(const CobParts& parts, const std::string& name) {
  for (size_t k = 0; k < parts.scripts.size(); ++k) {
    if (parts.scripts[k].name != name) continue;
    const size_t start = static_cast<size_t>(parts.scripts[k].codeIndex);
    const size_t end =
        k + 1 < parts.scripts.size() ? static_cast<size_t>(parts.scripts[k + 1].codeIndex) : parts.code.size();
    return Relative(
        {parts.code.begin() + static_cast<ptrdiff_t>(start), parts.code.begin() + static_cast<ptrdiff_t>(end)},
        static_cast<int32_t>(start));
  }
  return std::nullopt;
}

// The words of the shipped script of that name, to its closing RETURN.
std::optional<std::vector<int32_t>> ShippedWords(const CobFile& file, const decompiler::StructuredText& text,
                                                 const std::string& name) {
  for (const decompiler::ScriptReport& s : text.scripts) {
    if (s.name != name) continue;
    std::vector<int32_t> words;
    for (int32_t i = s.first; i <= s.last; ++i) words.push_back(file.CodeWord(i));
    return Relative(std::move(words), s.first);
  }
  return std::nullopt;
}

TEST(StructuredCorpus, EveryScriptRoundTrips) {
  const fs::path corpus = fs::path(QUORVEL_CORPUS_DIR) / "ba";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus of real COB files at " << corpus.string();
  size_t files = 0, scripts = 0, same = 0, filesWithWordsBetween = 0;
  int32_t wordsBetween = 0;
  std::map<std::string, size_t> dialects;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".cob") continue;
    SCOPED_TRACE(entry.path().string());
    const CobRead read = CobFile::FromBytes(Bytes(entry.path()));
    ASSERT_TRUE(read.file);
    // The text as a plain compilation reads it: a file that needs other
    // settings than the default names them in its pragma line.
    const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file);
    const decompiler::RoundTrip& r = *result.roundTrip;
    EXPECT_TRUE(r.Complete()) << decompiler::RoundTripSummary(r);
    // and the game runs the same code from every entry of both files.
    EXPECT_TRUE(RunsAlike(*read.file, r.compiled));
    EXPECT_EQ(result.text.lines.front() == "#pragma quorvel dialect rounding", r.dialect == "rounding");
    ++files;
    scripts += r.scripts.size();
    same += r.Matching();
    wordsBetween += r.wordsBetweenScripts;
    filesWithWordsBetween += r.wordsBetweenScripts > 0;
    ++dialects[r.dialect];
  }
  EXPECT_EQ(files, 444u);
  EXPECT_EQ(scripts, 6103u);
  EXPECT_EQ(same, 6103u);
  // A tool's signature of 37 words between two scripts, in 65 files.
  EXPECT_EQ(filesWithWordsBetween, 65u);
  EXPECT_EQ(wordsBetween, 65 * 37);
  // Four files lay out `return;` as a new local and RETURN, as the compiler
  // does in its rounding dialect only.
  EXPECT_EQ(dialects, (std::map<std::string, size_t>{{"", 440}, {"rounding", 4}}));
}

TEST(StructuredCorpus, TheTextCompilesAsTheModdersSourceDoes) {
  const fs::path corpus = fs::path(QUORVEL_CORPUS_DIR);
  if (!fs::is_directory(corpus / "ba-src")) GTEST_SKIP() << "no corpus sources at " << corpus.string();
  size_t sources = 0, sameFiles = 0, scripts = 0, sameScripts = 0;
  for (const auto& entry : fs::directory_iterator(corpus / "ba-src")) {
    if (entry.path().extension() != ".bos") continue;
    const fs::path cob = corpus / "ba" / (entry.path().stem().string() + ".cob");
    SCOPED_TRACE(entry.path().string());
    const CobRead read = CobFile::FromBytes(Bytes(cob));
    ASSERT_TRUE(read.file);
    const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file);
    const decompiler::StructuredText& text = result.text;
    const decompiler::RoundTrip& ours = *result.roundTrip;
    ASSERT_TRUE(ours.Complete());

    // The source in the dialect that gives most of the shipped scripts; no
    // header of the corpus defines NOHEATCLOUD, and the compiler takes the
    // engine's 128, which the files hold.
    compiler::DiskFileReader disk;
    std::optional<compiler::CompileResult> source;
    size_t best = 0;
    for (const compiler::NamedDialect& d : compiler::KnownDialects()) {
      compiler::CompileOptions options;
      options.dialect = d.dialect;
      compiler::CompileResult r = compiler::CompileBos(entry.path().string(), disk, options);
      if (!r.ok) continue;
      const size_t matching = decompiler::CompareCompiled(*read.file, text, r.parts).Matching();
      if (!source || matching > best) source = std::move(r), best = matching;
    }
    ASSERT_TRUE(source);
    ++sources;
    size_t same = 0;
    for (const CobParts::Script& script : source->parts.scripts) {
      const auto words = CompiledWords(source->parts, script.name);
      const bool sameAsOurs = words == CompiledWords(ours.compiled, script.name);
      // Where they differ, the source differs from the shipped file itself.
      EXPECT_EQ(sameAsOurs, words == ShippedWords(*read.file, text, script.name)) << script.name;
      same += sameAsOurs;
    }
    scripts += source->parts.scripts.size();
    sameScripts += same;
    sameFiles += same == source->parts.scripts.size() && source->parts.scripts.size() == ours.compiled.scripts.size();
  }
  // The scripts that differ are those whose source differs from the shipped
  // file: sources changed after the files were built.
  EXPECT_EQ(sources, 324u);
  EXPECT_EQ(scripts, 4565u);
  EXPECT_EQ(sameScripts, 4494u);
  EXPECT_EQ(sameFiles, 303u);
}

}  // namespace
}  // namespace quorvel::test
