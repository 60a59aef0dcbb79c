#include "decompiler/decompiler.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "cob/words.h"
#include "compiler/dialect.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "decompiler/printer.h"
#include "decompiler/structure.h"

namespace quorvel::decompiler {

namespace {

// A name the compiler reads as a name: letters, digits and '_', not
// starting with a digit, and no word of the language.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !compiler::IsReserved(compiler::FoldLower(name));
}

// A prefix for names of our own (prefix + number) that no name of the file
// can be mistaken for.
std::string FreePrefix(std::string prefix, const std::unordered_set<std::string>& taken) {
  for (;;) {
    bool clash = false;
    for (const std::string& name : taken) {
      if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
          std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                      [](char c) { return c >= '0' && c <= '9'; })) {
        clash = true;
        break;
      }
    }
    if (!clash) return prefix;
    prefix += "_";
  }
}

// "piece a, b;" for a non-empty list.
std::string Declaration(const char* keyword, const std::vector<std::string>& names) {
  std::string line = keyword;
  for (size_t k = 0; k < names.size(); ++k) line += (k ? ", " : " ") + names[k];
  return line + ";";
}

}  // namespace

StructuredText Decompile(const CobFile& file, const Conventions& conventions) {
  StructuredText out;
  if (conventions.dialect != compiler::Dialect{})
    out.lines.push_back("#pragma " + std::string(compiler::kDialectPragma) + " " +
                        compiler::FormatDialect(conventions.dialect));
  const std::vector<ScriptCode> codes = ScriptCodes(file);
  Names names;
  for (int32_t k = 1; k <= file.PieceCount(); ++k) names.pieces.push_back(file.PieceName(k));
  for (const ScriptCode& s : codes) names.scripts.push_back(s.name);

  // The file's names stand as they are; a name that BOS cannot read, or that
  // two things share, keeps the text from compiling to the same code.
  std::unordered_set<std::string> taken;
  std::vector<std::string> unusable;
  for (const auto* list : {&names.pieces, &names.scripts})
    for (const std::string& name : *list)
      if (!IsIdentifier(name) || !taken.insert(compiler::FoldLower(name)).second) unusable.push_back(name);
  names.fileNames.assign(taken.begin(), taken.end());
  const std::string staticPrefix = FreePrefix("static", taken);
  names.argumentPrefix = FreePrefix("arg", taken);
  names.localPrefix = FreePrefix("local", taken);
  for (int32_t k = 0; k < file.StaticVarCount(); ++k) names.statics.push_back(staticPrefix + std::to_string(k));

  Tree tree;
  std::vector<ScriptStructure> scripts;
  scripts.reserve(codes.size());
  for (const ScriptCode& code : codes) scripts.push_back(RecoverScript(file, code, tree));

  // How many of a script's opening locals are arguments: what every call of
  // it passes, when the calls agree; else all of them.
  std::vector<int32_t> passed(codes.size(), -1);
  for (const Stmt& s : tree.stmts) {
    if (s.kind != StmtKind::Call) continue;
    int32_t& count = passed[static_cast<size_t>(s.operand[0])];
    count = count == -1 || count == s.operand[1] ? s.operand[1] : -2;
  }

  std::vector<std::string> scriptLines;
  UsedConstants used;
  for (size_t k = 0; k < scripts.size(); ++k) {
    const ScriptStructure& s = scripts[k];
    const ScriptCode& code = codes[k];
    const int32_t calls = passed[k];
    const int32_t arguments = calls >= 0 && calls <= s.leadingLocals ? calls : s.leadingLocals;
    if (k > 0) scriptLines.push_back("");
    PrintScript(tree, s, code.name, arguments, names, conventions, scriptLines, used);

    ScriptReport report;
    report.name = code.name;
    report.readable = s.readable && unusable.empty();
    report.leavesOut = !s.readable;
    report.first = code.first;
    report.last = code.last;
    // Counted once where scripts share their code.
    report.gap = code.last >= code.first && !code.sharesCode
                     ? std::max(code.bound - code.last - 1 - s.reachedAfterReturn, 0)
                     : 0;
    out.scripts.push_back(std::move(report));
  }

  if (!unusable.empty()) {
    std::string line = "// These names of the file cannot stand in BOS as they are:";
    for (const std::string& name : unusable) line += " \"" + name + "\"";
    out.lines.push_back(line);
  }
  for (const auto& [kind, value] : used)
    out.lines.push_back("#define " + names.ConstantName(kind, value) + " " + std::to_string(value));
  if (!names.pieces.empty()) out.lines.push_back(Declaration("piece", names.pieces));
  if (!names.statics.empty()) out.lines.push_back(Declaration("static-var", names.statics));
  if (!out.lines.empty() && !scriptLines.empty()) out.lines.push_back("");
  out.lines.insert(out.lines.end(), scriptLines.begin(), scriptLines.end());
  out.readable = std::all_of(out.scripts.begin(), out.scripts.end(), [](const ScriptReport& r) { return r.readable; }) &&
                 unusable.empty();
  return out;
}

std::string StructuredFileBytes(const StructuredText& text) {
  size_t size = 0;
  for (const std::string& line : text.lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : text.lines) bytes.append(line).append("\r\n");
  return bytes;
}

}  // namespace quorvel::decompiler
