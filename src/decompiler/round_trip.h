// Whether the structured text gives the file's code back: the text compiled
// by the project's compiler, and its code compared with the file's script by
// script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decompiler/decompiler.h"
#include "decompiler/headers.h"

namespace quorvel::decompiler {

struct ScriptCheck {
  std::string name;
  bool same = true;
  // Where the words first differ, counted from the script's first word; a
  // side that ends before it has no word there.
  int32_t offset = 0;
  std::optional<int32_t> fileWord, compiledWord;
  bool jumpTarget = false;  // the words are jump targets, counted from the script's first word
  // The words compared are the same, but the text leaves words of the
  // script out: it does not round-trip, since the game runs words the text
  // lacks.
  bool leftOut = false;
  // The file's side ends where the header's count of code words does, before
  // the script's last word: the game does not load the rest.
  bool unloaded = false;
};

struct RoundTrip {
  std::string compileError;  // the compiler's first message when the text did not compile
  std::string dialect;       // the compiler's dialect that gave the most scripts back; empty for its default
  std::vector<ScriptCheck> scripts;
  int32_t wordsBetweenScripts = 0;  // words of the file that belong to no script; not compared
  CobParts compiled;                // what the compiler made of the text, in that dialect

  size_t Matching() const;
  bool Complete() const { return compileError.empty() && Matching() == scripts.size(); }
};

// Compares each script's words, from its first word to its closing RETURN,
// with the words the compiler laid out for the script of the same place in
// the table; words past the header's count of code words, which the game
// does not load, are not the file's. A script whose text leaves words out
// never matches. Jump targets count from the script's first word on both
// sides, so that words between scripts, which no text gives, move nothing.
[[nodiscard]] RoundTrip CompareCompiled(const CobFile& file, const StructuredText& text, const CobParts& compiled);

// Compiles the text as a plain --compile does (in the dialect its pragma
// line names, else the default) and compares. `headers` are the ones the
// text was made with, for its #include lines.
[[nodiscard]] RoundTrip VerifyRoundTrip(const CobFile& file, const StructuredText& text,
                                        const ModHeaders& headers = {});

// "12 of 12 scripts round-trip", with "; N words between scripts belong to
// no script" and the dialect when there are, and a line for each script that
// does not: its name and its first differing word.
std::string RoundTripSummary(const RoundTrip& result);

}  // namespace quorvel::decompiler
