#include "decompiler/round_trip.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "cob/instructions.h"
#include "cob/plural.h"
#include "cob/words.h"
#include "compiler/compiler.h"

namespace quorvel::decompiler {

namespace {

// The name the compiler knows the text by; its messages are given by line.
constexpr const char* kTextName = "structured.bos";

// "0x10022000 CREATE_LOCAL", "0x00000005".
std::string Described(int32_t word) {
  std::string text = "0x" + Hex(static_cast<uint32_t>(word), 8);
  if (const OpcodeFacts* op = FactsOf(word)) text.append(" ").append(op->mnemonic);
  return text;
}

// The `count` code words of the file from word `first` are `words`. The
// file's bytes are the words themselves on a little-endian machine: one
// memcmp, where the words lie inside the file, instead of a read per word.
bool SameWords(const CobFile& file, int64_t first, const int32_t* words, int64_t count) {
  if (count <= 0) return true;
  if constexpr (std::endian::native == std::endian::little) {
    const std::span<const uint8_t> bytes = file.Bytes();
    const int64_t at = int64_t{file.CodeStart()} + 4 * first;
    if (at >= 0 && at + 4 * count <= static_cast<int64_t>(bytes.size()))
      return std::memcmp(bytes.data() + at, words, static_cast<size_t>(4 * count)) == 0;
  }
  for (int64_t i = 0; i < count; ++i)
    if (file.CodeWord(first + i) != words[i]) return false;
  return true;
}

ScriptCheck CompareWords(const CobFile& file, const ScriptReport& script, const CobParts& compiled, size_t k) {
  const std::string& name = script.name;
  ScriptCheck check;
  check.name = name;
  const int64_t fileFirst = script.first;
  // Words the game does not load are not the script's, whatever the tables
  // say: compiled code that has them runs where the game's would not.
  const int64_t own = script.last >= script.first ? script.last - script.first + 1 : 0;
  const int64_t fileCount =
      std::clamp<int64_t>(std::min<int64_t>(script.last + 1, file.LoadedCodeWords()) - script.first, 0, own);
  if (k >= compiled.scripts.size() || compiled.scripts[k].name != name) {
    // No script of that name at that place: nothing compiled to compare with.
    check.same = false;
    return check;
  }
  const int64_t codeSize = static_cast<int64_t>(compiled.code.size());
  const int64_t end = k + 1 < compiled.scripts.size() ? compiled.scripts[k + 1].codeIndex : codeSize;
  const int64_t compiledFirst = std::clamp<int64_t>(compiled.scripts[k].codeIndex, 0, codeSize);
  const int64_t compiledCount = std::clamp<int64_t>(end, compiledFirst, codeSize) - compiledFirst;
  auto fileWord = [&](int64_t i) { return file.CodeWord(fileFirst + i); };
  auto compiledWord = [&](int64_t i) { return compiled.code[static_cast<size_t>(compiledFirst + i)]; };
  auto differ = [&](int64_t i, bool jumpTarget = false) {
    check.same = false;
    check.offset = static_cast<int32_t>(i);
    check.jumpTarget = jumpTarget && i < fileCount && i < compiledCount;
    check.unloaded = i >= fileCount && fileCount < own;
    if (i < fileCount) check.fileWord = static_cast<int32_t>(fileWord(i) - (check.jumpTarget ? fileFirst : 0));
    if (i < compiledCount)
      check.compiledWord = static_cast<int32_t>(compiledWord(i) - (check.jumpTarget ? compiledFirst : 0));
    return check;
  };
  // Laid out at the same word, the same words are the same script, jumps
  // included: most scripts are, and need no decoding.
  if (fileFirst == compiledFirst && fileCount == compiledCount &&
      SameWords(file, fileFirst, compiled.code.data() + compiledFirst, fileCount))
    return check;
  for (int64_t i = 0; i < std::max(fileCount, compiledCount);) {
    if (i >= fileCount || i >= compiledCount || fileWord(i) != compiledWord(i)) return differ(i);
    // Operands that run past either side's end differ there.
    const Instruction ins = DecodeAt(fileWord, i, std::numeric_limits<int64_t>::max());
    const int64_t size = ins.size;
    const bool jump = ins.Jumps();
    for (int64_t q = 1; q < size; ++q) {
      if (i + q >= fileCount || i + q >= compiledCount) return differ(i + q);
      const int64_t a = fileWord(i + q) - (jump ? fileFirst : 0);
      const int64_t b = compiledWord(i + q) - (jump ? compiledFirst : 0);
      if (a != b) return differ(i + q, jump);
    }
    i += size;
  }
  return check;
}

// The code the game runs from one entry of one side: the words it loads
// (the header's count of them), read by `word`.
template <typename WordAt>
struct Loaded {
  const WordAt& word;
  int64_t size;
  int64_t entry;
  bool Holds(int64_t i) const { return i >= 0 && i < size; }
};

// Follows the code the game runs from both entries at once, fall-through and
// jumps, and notes in `check` the lowest place, counted from the entry, where the
// two part: another word, a jump elsewhere (counted from the entry), or one side
// running out of loaded code where the other has some. Both sides leaving
// their code at the same place run alike.
template <typename FileWord, typename CompiledWord>
void CompareRun(const Loaded<FileWord>& file, const Loaded<CompiledWord>& compiled, int64_t fileInFile,
                ScriptCheck& check) {
  // Places of the file's code already followed, in a table kept for the
  // thread and cleared where the walk marked it, so that a walk costs what
  // it follows however long the file.
  thread_local std::vector<uint8_t> seen;
  thread_local std::vector<int64_t> marked, todo;
  if (seen.size() < static_cast<size_t>(file.size)) seen.resize(static_cast<size_t>(file.size), 0);
  marked.clear();
  todo.assign(1, 0);
  auto differ = [&](int64_t at, std::optional<int64_t> a, std::optional<int64_t> b, bool jump) {
    if (!check.same && check.offset <= at) return;
    check.same = false;
    check.offset = static_cast<int32_t>(at);
    check.jumpTarget = jump;
    const int64_t fileAt = file.entry + at;
    check.unloaded = !a && fileAt >= file.size && fileAt < fileInFile;
    check.fileWord = a ? std::optional<int32_t>(static_cast<int32_t>(*a)) : std::nullopt;
    check.compiledWord = b ? std::optional<int32_t>(static_cast<int32_t>(*b)) : std::nullopt;
  };
  Instruction x, y;
  while (!todo.empty()) {
    const int64_t d = todo.back();
    todo.pop_back();
    const int64_t fa = file.entry + d, ca = compiled.entry + d;
    const bool inFile = file.Holds(fa), inCompiled = compiled.Holds(ca);
    if (inFile) {
      if (seen[static_cast<size_t>(fa)] != 0) continue;
      seen[static_cast<size_t>(fa)] = 1;
      marked.push_back(fa);
    }
    if (!inFile || !inCompiled) {
      if (inFile || inCompiled)
        differ(d, inFile ? std::optional<int64_t>(file.word(fa)) : std::nullopt,
               inCompiled ? std::optional<int64_t>(compiled.word(ca)) : std::nullopt, false);
      continue;
    }
    DecodeInto(file.word, fa, file.size, x);
    DecodeInto(compiled.word, ca, compiled.size, y);
    if (x.opcode != y.opcode) {
      differ(d, x.opcode, y.opcode, false);
      continue;
    }
    if (x.known != y.known) {
      // One side's operands run past its loaded code: they part where they do.
      const int64_t operands = x.facts->operands;
      for (int64_t q = 1; q <= operands; ++q) {
        const bool a = file.Holds(fa + q), b = compiled.Holds(ca + q);
        if (a != b) {
          differ(d + q, a ? std::optional<int64_t>(file.word(fa + q)) : std::nullopt,
                 b ? std::optional<int64_t>(compiled.word(ca + q)) : std::nullopt, false);
          break;
        }
      }
      continue;
    }
    if (!x.known) continue;  // not an opcode: the game stops on both sides
    const bool jump = x.Jumps();
    bool same = true;
    for (int q = 0; q + 1 < x.size && same; ++q) {
      const int64_t a = x.operand[q] - (jump ? file.entry : 0);
      const int64_t b = y.operand[q] - (jump ? compiled.entry : 0);
      if (a != b) {
        differ(d + 1 + q, a, b, jump);
        same = false;
      }
    }
    if (!same || x.opcode == OP_RETURN) continue;
    if (jump) todo.push_back(x.operand[0] - file.entry);
    if (x.opcode != OP_JUMP) todo.push_back(d + x.size);
  }
  for (const int64_t at : marked) seen[static_cast<size_t>(at)] = 0;
}

// A compiler's error in the text, by its line and column: the text has no
// file name of its own, and the front end names the COB file it came from.
std::string TextError(const compiler::Diagnostic& d) {
  if (d.line == 0) return d.message;
  return "line " + std::to_string(d.line) + ", column " + std::to_string(d.column) + ": " + d.message;
}

// A script whose text leaves words out does not come back even where the
// words it gives compile the same: the game runs the words it lacks. Else
// its words are compared, and what the game runs from its entry.
ScriptCheck CompareScript(const CobFile& file, const ScriptReport& script, const CobParts& compiled, size_t k) {
  ScriptCheck check;
  if (script.leavesOut) {
    // What the text leaves out explains whatever differs after it.
    check.name = script.name;
    check.same = false;
    check.leftOut = true;
    return check;
  }
  check = CompareWords(file, script, compiled, k);
  if (check.same) {
    // The same words from the first to the RETURN are the same script only
    // where the game runs no others from the entry (the structured text's
    // reading of the file says whether it does): a jump past them, or code
    // that runs on, is followed on both sides.
    const auto fileWord = [&file](int64_t i) { return file.CodeWord(i); };
    const auto compiledWord = [&compiled](int64_t i) { return compiled.code[static_cast<size_t>(i)]; };
    const Loaded<decltype(fileWord)> fileSide{fileWord, file.LoadedCodeWords(), file.ScriptCodeEntry(k + 1)};
    const Loaded<decltype(compiledWord)> compiledSide{compiledWord, static_cast<int64_t>(compiled.code.size()),
                                                      compiled.scripts[k].codeIndex};
    if (fileSide.entry != script.first || !script.ownWordsOnly) {
      const int64_t inFile = std::max<int64_t>(0, (int64_t{file.FileLength()} - file.CodeStart() + 3) / 4);
      CompareRun(fileSide, compiledSide, inFile, check);
    }
  }
  return check;
}

}  // namespace

size_t RoundTrip::Matching() const {
  return static_cast<size_t>(
      std::count_if(scripts.begin(), scripts.end(), [](const ScriptCheck& s) { return s.same; }));
}

RoundTrip CompareCompiled(const CobFile& file, const StructuredText& text, const CobParts& compiled) {
  RoundTrip result;
  for (size_t k = 0; k < text.scripts.size(); ++k) {
    const ScriptReport& script = text.scripts[k];
    result.scripts.push_back(CompareScript(file, script, compiled, k));
    result.wordsBetweenScripts += script.gap;
  }
  return result;
}

RoundTrip VerifyRoundTrip(const CobFile& file, const StructuredText& text, const ModHeaders& headers) {
  compiler::MemoryFileReader reader;
  // The headers the text includes, beside it.
  for (const HeaderFile& h : headers.files) reader.Add(h.name, h.text);
  size_t size = 0;
  for (const std::string& line : text.lines) size += line.size() + 1;
  // Sized once and filled in place: a hundred thousand lines and more go
  // through here in a batch.
  std::string source(size, '\n');
  char* out = source.data();
  for (const std::string& line : text.lines) {
    std::memcpy(out, line.data(), line.size());
    out += line.size() + 1;  // past the '\n' already there
  }
  reader.Add(kTextName, std::move(source));
  // As a plain --compile reads the text: its own pragma line sets the dialect.
  compiler::CompileOptions options;
  options.maxErrors = 1;
  options.layOut = false;  // the parts are compared; the file's bytes are not needed
  compiler::CompileResult compiled = compiler::CompileBos(kTextName, reader, options);
  RoundTrip r;
  if (compiled.ok) {
    r = CompareCompiled(file, text, compiled.parts);
    r.compiled = std::move(compiled.parts);
  } else {
    // No compiled script to compare with: each one stands as missing.
    r = CompareCompiled(file, text, {});
    // Its first error: a warning before it says nothing of why.
    const auto error =
        std::find_if(compiled.diagnostics.begin(), compiled.diagnostics.end(),
                     [](const compiler::Diagnostic& d) { return d.severity == compiler::Severity::Error; });
    r.compileError = error == compiled.diagnostics.end() ? "no reason given" : TextError(*error);
  }
  return r;
}

std::string RoundTripSummary(const RoundTrip& r) {
  if (!r.compileError.empty()) return "the structured text does not compile: " + r.compileError;
  std::string text = std::to_string(r.Matching()) + " of " + std::to_string(r.scripts.size()) + " scripts round-trip";
  if (!r.dialect.empty()) text += " in the " + r.dialect + " dialect";
  if (r.wordsBetweenScripts > 0)
    text += "; " + Counted(r.wordsBetweenScripts, "word") +
            (r.wordsBetweenScripts == 1 ? " between scripts belongs" : " between scripts belong") + " to no script";
  for (const ScriptCheck& s : r.scripts) {
    if (s.same) continue;
    text += "\n  " + s.name + ": ";
    if (s.leftOut) {
      text += "the text leaves words of the script out, as a comment in it says";
    } else if (!s.fileWord && !s.compiledWord) {
      text += "the compiled text has no script of that name in its place";
    } else if (!s.compiledWord) {
      text += "the compiled script ends at word " + std::to_string(s.offset) + ", where the file has " +
              Described(*s.fileWord);
    } else if (!s.fileWord && s.unloaded) {
      text += "the game loads no more of the file's code from word " + std::to_string(s.offset) +
              " of the script, where the compiled one has " + Described(*s.compiledWord);
    } else if (!s.fileWord) {
      text += "the file's script ends at word " + std::to_string(s.offset) + ", where the compiled one has " +
              Described(*s.compiledWord);
    } else if (s.jumpTarget) {
      text += "word " + std::to_string(s.offset) + " differs: a jump to word " + std::to_string(*s.fileWord) +
              " of the script in the file, to word " + std::to_string(*s.compiledWord) + " compiled";
    } else {
      text += "word " + std::to_string(s.offset) + " differs: " + Described(*s.fileWord) + " in the file, " +
              Described(*s.compiledWord) + " compiled";
    }
  }
  return text;
}

}  // namespace quorvel::decompiler
