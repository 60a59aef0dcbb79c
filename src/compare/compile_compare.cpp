/*
 * Measures how closely compiled sources reproduce shipped files. CompareModule sets one compile
 * result against one file's bytes, first whole, then by names and counts, then script by script on
 * words that Normalize has freed of positions and script numbers. CompileLike repeats this over
 * the settings from CandidateDialects and keeps the best match. CompareCorpus does so for each
 * source of a folder and adds up the counts that PrintReport writes, while WhyScriptsDiffer sums
 * up one file's differences in a sentence.
 */
#include "compare/compile_compare.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "cob/cob_writer.h"
#include "cob/instructions.h"
#include "cob/words.h"
#include "compiler/lexer.h"

namespace quorvel::compare {

namespace {

using compiler::FoldLower;

// The name must be longer than the suffix, so a file called just ".bos" does not pass and the base
// name cut from a match is not empty.
bool EndsWithFolded(std::string_view name, std::string_view lowerSuffix) {
  return name.size() > lowerSuffix.size() &&
         compiler::EqualsFolded(name.substr(name.size() - lowerSuffix.size()), lowerSuffix);
}

// A script's words, made comparable across files: jump targets relative to
// the script's start, script numbers replaced by the script's name (as an
// index into `names`, offset to stay apart from real words).
struct Normalized {
  // The three vectors run in parallel: entry w of each is about the same word. These values decide
  // whether scripts match; the texts are for showing.
  std::vector<int64_t> words;
  std::vector<std::string> texts;  // each word as a listing shows it
  // CompareModule compares these by address, not by text. That works because OperandKind returns
  // the same literal for the same opcode and operand position.
  std::vector<const char*> kinds;  // what each word is: nullptr for an opcode word, else its operand's kind
};

// What an inline operand is, for a line that says what two scripts of the
// same instructions differ in.
const char* OperandKind(const Instruction& ins, int q) {
  // The facts must not be null. Normalize calls this only from its operand loop, which a word that
  // is no opcode does not enter.
  switch (ins.facts->role) {
    case OpcodeRole::Push: return ins.opcode == OP_PUSH_CONSTANT ? "numbers" : "variables";
    case OpcodeRole::Assign: return "variables";
    case OpcodeRole::Jump: return "jumps";
    case OpcodeRole::Call: return q == 0 ? "scripts called" : "argument counts";
    case OpcodeRole::Command:
      // These two commands carry a number as their second operand, where the other commands are
      // said to name an axis.
      if (ins.opcode == OP_EXPLODE || ins.opcode == OP_EMIT_SFX) return q == 0 ? "pieces" : "numbers";
      return q == 0 ? "pieces" : "axes";
    default: return "operands";
  }
}

// 2^40 lies beyond any 32-bit word, so a name's index can't be taken for a plain operand.
constexpr int64_t kNameBase = int64_t{1} << 40;

// Both sides of a comparison must pass the same nameIds, or the same name would get different
// numbers in the two results.
Normalized Normalize(const CobParts& m, size_t k, std::map<std::string, int64_t>& nameIds) {
  const int32_t start = m.scripts[k].codeIndex;
  // A script runs up to the next start at or after its own among the
  // scripts after it in the table (an empty script shares its start with
  // the next one), or to the end of the code.
  int64_t end = static_cast<int64_t>(m.code.size());
  // With starts 0, 10, 10 and 25, the second script ends at 10 and is empty, while the third runs
  // from 10 to 25.
  for (size_t j = k + 1; j < m.scripts.size(); ++j)
    if (m.scripts[j].codeIndex >= start && m.scripts[j].codeIndex < end) end = m.scripts[j].codeIndex;
  Normalized n;
  const auto word = [&m](int64_t i) { return m.code[static_cast<size_t>(i)]; };
  // A negative start begins at word 0, and a start at or past the end gives no words.
  for (int64_t i = std::max(0, start); i < end;) {
    const Instruction ins = DecodeAt(word, i, end);
    n.words.push_back(ins.opcode);
    // A word that is no opcode is shown as its decimal value.
    n.texts.push_back(ins.facts != nullptr ? std::string(ins.facts->mnemonic) : std::to_string(ins.opcode));
    n.kinds.push_back(nullptr);
    // The size counts the opcode word too, so this visits size - 1 operands and none for a word
    // that is not known.
    for (int q = 0; q + 1 < ins.size; ++q) {
      const int32_t operand = ins.operand[q];
      n.kinds.push_back(OperandKind(ins, q));
      if (ins.Jumps() && q == 0) {
        // In a script that starts at 100, a jump to 120 becomes 20. Code that only moved because
        // an earlier script grew or shrank then still compares equal.
        n.words.push_back(operand - start);
        n.texts.push_back(std::string("@").append(std::to_string(operand - start)));
      } else if (ins.facts->role == OpcodeRole::Call && q == 0) {
        // A number outside the script table becomes a name such as "#7", so the call can still be
        // compared and shown.
        const std::string name = operand >= 0 && static_cast<size_t>(operand) < m.scripts.size()
                                     ? m.scripts[static_cast<size_t>(operand)].name
                                     : std::string("#").append(std::to_string(operand));
        // A name seen before keeps its number; a new one gets the count of names so far: 0, 1, 2
        // and so on. Calls to the same script thus match even where the two files order their
        // scripts differently, and letter case does not count.
        const auto id = nameIds.emplace(FoldLower(name), static_cast<int64_t>(nameIds.size())).first->second;
        n.words.push_back(kNameBase + id);
        n.texts.push_back(name);
      } else {
        n.words.push_back(operand);
        n.texts.push_back(std::to_string(operand));
      }
    }
    i += ins.size;
  }
  return n;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

}  // namespace

FileComparison CompareModule(const std::string& base, const compiler::CompileResult& ours,
                             const std::vector<uint8_t>& shippedBytes) {
  FileComparison f;
  f.base = base;
  const CobRead read = CobFile::FromBytes(shippedBytes);
  const std::optional<CobParts> shipped =
      read.file ? std::optional<CobParts>(PartsOf(*read.file)) : std::optional<CobParts>();
  // Does not return yet, because the count of shipped scripts is still to be filled in below. If
  // the shipped file can't be read either, that outcome replaces this one and the error notes
  // stay.
  if (!ours.ok) {
    f.outcome = FileComparison::Outcome::CompileErrors;
    for (const compiler::Diagnostic& d : ours.diagnostics)
      if (d.severity == compiler::Severity::Error) f.notes.push_back(compiler::FormatDiagnostic(d));
  }
  if (!shipped) {
    f.outcome = FileComparison::Outcome::NoShippedFile;
    f.notes.push_back(shippedBytes.empty() ? "no shipped file" : "the shipped file: " + read.refusal.reason);
    return f;
  }
  f.shippedScripts = shipped->scripts.size();
  if (!ours.ok) return f;
  // Equal bytes need no decoding: the outcome keeps its initial value and every shipped script
  // counts as identical.
  if (ours.bytes == shippedBytes) {
    f.identicalScripts = f.shippedScripts;
    return f;
  }

  const CobParts& m = ours.parts;
  // Holds from here on because the bytes differ, even if each script turns out to match; a
  // difference in names, pieces or static variables changes it to NamesDiffer.
  f.outcome = FileComparison::Outcome::ScriptsDiffer;
  std::vector<std::string> oursLower, shippedLower;
  for (const CobParts::Script& s : m.scripts) oursLower.push_back(FoldLower(s.name));
  for (const CobParts::Script& s : shipped->scripts) shippedLower.push_back(FoldLower(s.name));
  // Order counts here as well as spelling, but letter case does not.
  if (oursLower != shippedLower) {
    f.outcome = FileComparison::Outcome::NamesDiffer;
    std::vector<std::string> missing, extra;
    for (const CobParts::Script& s : shipped->scripts)
      if (std::find(oursLower.begin(), oursLower.end(), FoldLower(s.name)) == oursLower.end())
        missing.push_back(s.name);
    for (const CobParts::Script& s : m.scripts)
      if (std::find(shippedLower.begin(), shippedLower.end(), FoldLower(s.name)) == shippedLower.end())
        extra.push_back(s.name);
    if (!missing.empty()) f.notes.push_back("scripts only in the shipped file: " + Join(missing));
    if (!extra.empty()) f.notes.push_back("scripts only in the source: " + Join(extra));
    if (missing.empty() && extra.empty()) f.notes.push_back("scripts in another order");
  }
  // Unlike the script names, piece names are compared as they stand, letter case included.
  if (m.pieces != shipped->pieces) {
    f.outcome = FileComparison::Outcome::NamesDiffer;
    f.notes.push_back("pieces differ: source " + Join(m.pieces) + "; shipped " + Join(shipped->pieces));
  }
  if (m.staticVarCount != shipped->staticVarCount) {
    f.outcome = FileComparison::Outcome::NamesDiffer;
    f.notes.push_back("static variables: source " + std::to_string(m.staticVarCount) + ", shipped " +
                      std::to_string(shipped->staticVarCount));
  }

  // One map serves both sides and all scripts of this comparison, which keeps the numbers of the
  // names consistent.
  std::map<std::string, int64_t> nameIds;
  for (size_t k = 0; k < shipped->scripts.size(); ++k) {
    const auto it = std::find(oursLower.begin(), oursLower.end(), shippedLower[k]);
    // A shipped script that the source lacks counts neither as identical nor as a difference; only
    // the note on names tells of it.
    if (it == oursLower.end()) continue;
    // Of several source scripts with the same folded name, the first is taken.
    const Normalized a = Normalize(m, static_cast<size_t>(it - oursLower.begin()), nameIds);
    const Normalized b = Normalize(*shipped, k, nameIds);
    if (a.words == b.words) {
      ++f.identicalScripts;
      continue;
    }
    ScriptDifference d;
    d.script = shipped->scripts[k].name;
    d.oursScript = static_cast<size_t>(it - oursLower.begin());
    while (d.word < a.words.size() && d.word < b.words.size() && a.words[d.word] == b.words[d.word]) ++d.word;
    // d.word is now the first place where the two differ, or the length of the shorter script. A
    // side that has ended there gets -1, which can also be a real word; its text "(end)" tells the
    // two apart.
    d.ours = d.word < a.words.size() ? a.words[d.word] : -1;
    d.shipped = d.word < b.words.size() ? b.words[d.word] : -1;
    d.oursText = d.word < a.texts.size() ? a.texts[d.word] : "(end)";
    d.shippedText = d.word < b.texts.size() ? b.texts[d.word] : "(end)";
    // The same instructions: the operands that differ, by kind.
    if (a.kinds == b.kinds) {
      // Starts at the first difference, since all words before it are equal.
      for (size_t w = d.word; w < a.words.size(); ++w) {
        if (a.words[w] == b.words[w]) continue;
        // Equal kinds only show that opcodes and operands stand in the same places; the opcodes
        // themselves can still differ. The list is then emptied, and WhyScriptsDiffer reads an
        // empty list as other statements.
        if (a.kinds[w] == nullptr) {  // another opcode: other statements
          d.operandsThatDiffer.clear();
          break;
        }
        const std::string kind = a.kinds[w];
        // Keeps each kind once, in the order of first appearance.
        if (std::find(d.operandsThatDiffer.begin(), d.operandsThatDiffer.end(), kind) == d.operandsThatDiffer.end())
          d.operandsThatDiffer.push_back(kind);
      }
    }
    f.differences.push_back(d);
  }
  return f;
}

std::string WhyScriptsDiffer(const FileComparison& f) {
  if (f.differences.empty()) return "";
  std::vector<std::string> kinds;
  size_t otherStatements = 0;
  for (const ScriptDifference& d : f.differences) {
    // An empty list stands for a script whose statements differ, not only its operands.
    if (d.operandsThatDiffer.empty()) ++otherStatements;
    for (const std::string& k : d.operandsThatDiffer)
      if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
  }
  const size_t n = f.differences.size();
  const std::string scripts = n == 1 ? "the script that differs" : "the " + std::to_string(n) + " scripts that differ";
  if (otherStatements == 0) {
    std::string what;
    // Three kinds come out as "numbers, jumps and axes", and two are joined by "and" alone.
    for (size_t k = 0; k < kinds.size(); ++k) what += (k == 0 ? "" : k + 1 == kinds.size() ? " and " : ", ") + kinds[k];
    return scripts + (n == 1 ? " holds" : " hold") + " the shipped file's statements with other " + what +
           ": the source was likely changed after the file was built";
  }
  // With 2 of 5 scripts this begins "2 of the 5 scripts that differ hold". A single script always
  // takes the first form, because this point is reached only when at least one has other
  // statements.
  return (otherStatements == n ? scripts + (n == 1 ? " holds" : " hold")
                               : std::to_string(otherStatements) + " of " + scripts + " hold") +
         " other statements than the shipped file: the source was changed after the file was built, or the compiler "
         "lays them out otherwise";
}

std::vector<compiler::Dialect> CandidateDialects(const compiler::DialectUse& use) {
  using compiler::Dialect;
  // The list starts with the default dialect alone, and that is all it holds when the source
  // depends on no setting.
  std::vector<Dialect> out{Dialect{}};
  // Each setting the source depends on multiplies the list by its values,
  // the default's first.
  auto expand = [&](bool used, auto&& variants) {
    // A setting the source does not depend on adds nothing, which saves compiling it again for
    // each value.
    if (!used) return;
    std::vector<Dialect> next;
    for (const Dialect& d : out) {
      for (const auto& set : variants) {
        Dialect v = d;
        set(v);
        next.push_back(v);
      }
    }
    // Sizes multiply: a source that uses only linear and angular values gets 2 * 4 * 3 = 24
    // dialects.
    out = std::move(next);
  };
  using Set = std::function<void(Dialect&)>;
  // Rounding bears on both kinds of scaled value, so it is expanded once if either is used.
  const bool scaled = use.linear || use.angular;
  expand(scaled, std::vector<Set>{[](Dialect&) {}, [](Dialect& d) { d.rounding = compiler::Rounding::Nearest; }});
  expand(use.emptyReturn, std::vector<Set>{[](Dialect&) {}, [](Dialect& d) { d.returnNewLocal = true; }});
  expand(use.linear,
         std::vector<Set>{[](Dialect&) {}, [](Dialect& d) { d.linearScale = compiler::kSmallLinearScale; },
                          [](Dialect& d) { d.linearScale = 81920; }, [](Dialect& d) { d.linearScale = 40960; }});
  // Files whose every angle fits a unit in [182.044, 182.04401): <90> is
  // 16383 there, where 65536 / 360 gives 16384.
  expand(use.angular, std::vector<Set>{[](Dialect&) {},
                                       [](Dialect& d) {
                                         // The scale over the divisor is 182.044 units a degree,
                                         // so 90 degrees come to 16383.96, just short of a quarter
                                         // turn.
                                         d.angularScale = 182044;
                                         d.angularDivisor = 1000;
                                       },
                                       [](Dialect& d) {
                                         d.angularScale = compiler::kFullTurn;
                                         d.angularDivisor = compiler::kDegreesPerTurn;
                                       }});
  expand(use.logic, std::vector<Set>{[](Dialect&) {}, [](Dialect& d) { d.logic = compiler::LogicGrouping::Right; },
                                     [](Dialect& d) { d.logic = compiler::LogicGrouping::Left; }});
  expand(use.emptyScript, std::vector<Set>{[](Dialect&) {}, [](Dialect& d) { d.ownReturnTest = true; }});
  // Fewest changes first, so that of equal results the plainest is kept.
  auto changes = [](const Dialect& d) {
    const Dialect base;
    // Each comparison adds 0 or 1. The angular divisor is not counted, because it is set together
    // with the scale and the pair is one change.
    return (d.rounding != base.rounding) + (d.returnNewLocal != base.returnNewLocal) +
           (d.linearScale != base.linearScale) + (d.angularScale != base.angularScale) + (d.logic != base.logic) +
           (d.ownReturnTest != base.ownReturnTest);
  };
  // A stable sort leaves dialects with equally many changes in the order built above. The default
  // has no changes and was first, so it stays at index 0, where CompileLike expects it.
  std::stable_sort(out.begin(), out.end(), [&](const Dialect& a, const Dialect& b) { return changes(a) < changes(b); });
  return out;
}

LikeMatch CompileLike(const std::string& path, compiler::FileReader& reader, compiler::CompileOptions options,
                      const std::vector<uint8_t>& shipped) {
  const std::string base = path;
  // Replaces any dialect the caller set, so the search starts from the default.
  options.dialect = compiler::Dialect{};
  options.dialectChosenBy = "as --like chose: it gives the most scripts of the shipped file";
  LikeMatch best{compiler::CompileBos(path, reader, options), {}};
  best.comparison = CompareModule(base, best.result, shipped);
  best.comparison.dialect = best.result.dialect;
  // The search ends when all shipped scripts match. It also ends on compile errors or a missing
  // shipped file, for which no other dialect is tried.
  const auto done = [](const FileComparison& f) {
    return (f.outcome != FileComparison::Outcome::ScriptsDiffer && f.outcome != FileComparison::Outcome::NamesDiffer) ||
           f.identicalScripts == f.shippedScripts;
  };
  if (done(best.comparison)) return best;
  // The candidates come from what the first compile reported the source to use.
  const std::vector<compiler::Dialect> candidates = CandidateDialects(best.result.use);
  // Index 0 is the default dialect, which has been compiled already.
  for (size_t k = 1; k < candidates.size(); ++k) {
    options.dialect = candidates[k];
    compiler::CompileResult r = compiler::CompileBos(path, reader, options);
    FileComparison f = CompareModule(base, r, shipped);
    f.dialect = candidates[k];
    // A candidate must match strictly more scripts to replace the best. After one with 7 matches,
    // a later one with 7 changes nothing, so the dialect with fewer changes is kept.
    if (f.identicalScripts > best.comparison.identicalScripts ||
        (f.outcome == FileComparison::Outcome::Identical && best.comparison.outcome != f.outcome)) {
      best = {std::move(r), std::move(f)};
      if (done(best.comparison)) break;
    }
  }
  return best;
}

CorpusComparison CompareCorpus(const std::string& sourceDir, const std::string& cobDir, compiler::FileReader& reader,
                               const compiler::CompileOptions& options) {
  CorpusComparison c;
  std::vector<std::string> sources;
  for (const std::string& name : reader.List(sourceDir))
    if (EndsWithFolded(name, ".bos")) sources.push_back(name);
  // Sorting makes the order of the report independent of the order in which the reader lists the
  // folder.
  std::sort(sources.begin(), sources.end());
  std::map<std::string, std::string> cobs;  // lower-case base name -> file name
  // Names are matched without regard to case. If two files fold to the same key, emplace keeps the
  // one listed first.
  for (const std::string& name : reader.List(cobDir))
    if (EndsWithFolded(name, ".cob")) cobs.emplace(FoldLower(name.substr(0, name.size() - 4)), name);

  for (const std::string& source : sources) {
    const std::string base = source.substr(0, source.size() - 4);
    const std::string path = compiler::JoinPath(sourceDir, source);
    std::vector<uint8_t> shipped;
    const auto cob = cobs.find(FoldLower(base));
    // With no match the bytes stay empty, which CompareModule notes as "no shipped file"; the
    // source is compiled all the same.
    if (cob != cobs.end()) {
      const compiler::FileContent content = reader.Read(compiler::JoinPath(cobDir, cob->second));
      shipped.assign(content.bytes.begin(), content.bytes.end());
    }
    FileComparison f = CompileLike(path, reader, options, shipped).comparison;
    // CompileLike put the full path here; the report shows the bare name.
    f.base = base;
    ++c.sources;
    c.scripts += f.shippedScripts;
    c.identicalScripts += f.identicalScripts;
    const std::string dialect = compiler::FormatDialect(f.dialect);
    // The index creates the entry even when it adds 0, so a dialect that matched no script still
    // appears in the totals.
    c.scriptsByDialect[dialect] += f.identicalScripts;
    if (f.outcome == FileComparison::Outcome::Identical) {
      ++c.identicalFiles;
      ++c.filesByDialect[dialect];
    }
    c.files.push_back(std::move(f));
  }
  return c;
}

void PrintReport(const CorpusComparison& c, std::ostream& out) {
  // The texts must stand in the order of the Outcome enumerators, because the outcome's number is
  // the index used below.
  static const char* const kOutcome[] = {"identical", "scripts differ", "names differ", "compile errors",
                                         "no shipped file"};
  for (const FileComparison& f : c.files) {
    const bool plain = f.dialect == compiler::Dialect{};
    const std::string dialect = plain ? "" : " with --dialect " + compiler::FormatDialect(f.dialect);
    if (f.outcome == FileComparison::Outcome::Identical) {
      // A file identical under the default dialect gets no line of its own and shows only in the
      // totals.
      if (!plain) out << f.base << ": identical" << dialect << "\n";
      continue;
    }
    out << f.base << ": " << kOutcome[static_cast<int>(f.outcome)] << " (" << f.identicalScripts << " of "
        << f.shippedScripts << " scripts identical" << dialect << ")\n";
    for (const std::string& note : f.notes) out << "  " << note << "\n";
    for (const ScriptDifference& d : f.differences)
      out << "  " << d.script << ": word " << d.word << ": source " << d.oursText << ", shipped " << d.shippedText
          << "\n";
  }
  // Counts of 3 for A and 2 for B give " (3 A, 2 B)"; an empty map gives an empty text, without
  // brackets.
  auto byDialect = [](const std::map<std::string, size_t>& counts) {
    std::string text;
    for (const auto& [dialect, n] : counts)
      text += std::string(text.empty() ? " (" : ", ") + std::to_string(n) + " " + dialect;
    return text.empty() ? text : text + ")";
  };
  out << "files identical: " << c.identicalFiles << " of " << c.sources << byDialect(c.filesByDialect) << "\n";
  out << "scripts identical: " << c.identicalScripts << " of " << c.scripts << byDialect(c.scriptsByDialect) << "\n";
}

}  // namespace quorvel::compare
