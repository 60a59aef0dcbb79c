#include "decompiler/round_trip.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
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

// A compiler's error in the text, by its line and column: the text has no
// file name of its own, and the front end names the COB file it came from.
std::string TextError(const compiler::Diagnostic& d) {
  if (d.line == 0) return d.message;
  return "line " + std::to_string(d.line) + ", column " + std::to_string(d.column) + ": " + d.message;
}

// A script whose text leaves words out does not come back even where the
// words it gives compile the same: the game runs the words it lacks.
ScriptCheck CompareScript(const CobFile& file, const ScriptReport& script, const CobParts& compiled, size_t k) {
  ScriptCheck check = CompareWords(file, script, compiled, k);
  if (check.same && script.leavesOut) {
    check.same = false;
    check.leftOut = true;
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
