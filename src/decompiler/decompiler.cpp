#include "decompiler/decompiler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "cob/words.h"
#include "compiler/dialect.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "decompiler/names.h"
#include "decompiler/printer.h"
#include "decompiler/structure.h"

namespace quorvel::decompiler {

namespace {

// A name the compiler reads as a name: letters, digits and '_', not
// starting with a digit, and no word of the language.
// `folded`: the name folded to lower case.
bool IsIdentifier(const std::string& name, const std::string& folded) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !compiler::IsReserved(folded);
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

// The headers to include for the constants: the fewest that give them all,
// the customary constant headers first. A header that holds more than
// definitions, or defines a macro that would replace a name of the text, is
// not included. The names a header gives are cleared from `constants`.
std::vector<std::string> IncludesFor(const ModHeaders& headers, std::vector<std::pair<std::string, int32_t>>& constants,
                                     const std::vector<std::string>& ownNames) {
  std::vector<std::string> out;
  if (headers.empty()) return out;
  const size_t n = headers.files.size();
  // The files that define a macro of one of the text's own names: each name
  // looked up once, not once per file.
  std::vector<bool> replacesOwn(n, false);
  for (const std::string& name : ownNames)
    if (const auto m = headers.macros.find(name); m != headers.macros.end())
      for (int32_t g : m->second) replacesOwn[static_cast<size_t>(g)] = true;
  auto usable = [&](size_t f) {
    auto fits = [&](size_t g) { return headers.onlyDefinitions[g] && !replacesOwn[g]; };
    if (!fits(f)) return false;
    for (int32_t g : headers.includes[f])
      if (!fits(static_cast<size_t>(g))) return false;
    return true;
  };
  // Where each constant's name is defined with its value: null where the
  // headers give it another value or none. Found once for every file asked.
  std::vector<const std::vector<int32_t>*> definedIn(constants.size(), nullptr);
  for (size_t k = 0; k < constants.size(); ++k)
    if (!constants[k].first.empty() && headers.ValueOf(constants[k].first) == constants[k].second)
      definedIn[k] = &headers.macros.at(constants[k].first);
  // What a file gives: the names it or its includes define with that value.
  auto gives = [&](size_t f, size_t k) {
    const std::vector<int32_t>* where = definedIn[k];
    if (where == nullptr) return false;
    if (std::find(where->begin(), where->end(), static_cast<int32_t>(f)) != where->end()) return true;
    for (int32_t g : headers.includes[f])
      if (std::find(where->begin(), where->end(), g) != where->end()) return true;
    return false;
  };
  auto customary = [&](size_t f) {
    const std::string name = compiler::FoldLower(headers.files[f].name);
    return name == "exptype.h" || name == "sfxtype.h";
  };
  std::vector<bool> ok(n);
  for (size_t f = 0; f < n; ++f) ok[f] = usable(f);
  std::vector<bool> chosen(n, false);
  for (;;) {
    size_t best = n;
    int bestCount = 0;
    for (size_t f = 0; f < n; ++f) {
      if (!ok[f] || chosen[f]) continue;
      int count = 0;
      for (size_t k = 0; k < constants.size(); ++k) count += !constants[k].first.empty() && gives(f, k);
      if (count > bestCount || (count == bestCount && count > 0 && best < n && customary(f) && !customary(best))) {
        best = f;
        bestCount = count;
      }
    }
    if (best == n) break;
    chosen[best] = true;
    out.push_back(headers.files[best].name);
    for (size_t k = 0; k < constants.size(); ++k)
      if (!constants[k].first.empty() && gives(best, k)) constants[k].first.clear();
  }
  return out;
}

// play-sound names a sound by its place in the file's sound table, and the
// compiler numbers a text's sounds in the order it first plays them, one
// number for names that differ only in letter case. Walked in the text's
// order, a play-sound whose sound the compiled text would number otherwise
// becomes words that the text leaves out, so that it compiles to no other
// code; the names of the others go into `names`.
class SoundNumbering {
 public:
  SoundNumbering(const CobFile& file, Tree& tree, Names& names) : file_(file), tree_(tree), names_(names) {}

  // False when a play-sound of the block is left out.
  bool Walk(const Block& block) {
    bool readable = true;
    for (int32_t k = 0; k < block.count; ++k) {
      Stmt& s = tree_.stmts[static_cast<size_t>(tree_.items[static_cast<size_t>(block.first + k)])];
      if (s.kind == StmtKind::If || s.kind == StmtKind::While) {
        readable &= Walk(s.body);
        if (s.hasElse) readable &= Walk(s.elseBody);
      } else if (s.kind == StmtKind::Command && s.opcode == OP_PLAY_SOUND) {
        readable &= Sound(s);
      }
    }
    return readable;
  }

 private:
  bool Sound(Stmt& s) {
    const int32_t n = s.operand[0];
    std::string name = file_.SoundName(n);
    const auto [it, fresh] = numbers_.emplace(compiler::FoldLower(name), static_cast<int32_t>(numbers_.size()));
    const int32_t compiled = it->second;
    if (compiled == n) {
      names_.sounds.emplace(n, std::move(name));
      return true;
    }
    if (fresh) numbers_.erase(it);
    s.kind = StmtKind::Unreadable;
    tree_.notes.push_back("sound " + std::to_string(n) + " (\"" + name + "\") would be sound " +
                          std::to_string(compiled) +
                          " of the compiled text, which numbers its sounds in the order it first plays them");
    s.note = static_cast<int32_t>(tree_.notes.size()) - 1;
    return false;
  }

  const CobFile& file_;
  Tree& tree_;
  Names& names_;
  std::unordered_map<std::string, int32_t> numbers_;  // by folded name, as the compiled text numbers them
};

}  // namespace

StructuredText Decompile(const CobFile& file, const Conventions& conventions, const ModHeaders& headers) {
  StructuredText out;
  if (conventions.dialect != compiler::Dialect{})
    out.lines.push_back("#pragma " + std::string(compiler::kDialectPragma) + " " +
                        compiler::FormatDialect(conventions.dialect));
  const std::vector<ScriptCode> codes = ScriptCodes(file);
  Names names;
  for (int32_t k = 1; k <= file.PieceCount(); ++k) names.pieces.push_back(file.PieceName(k));
  for (const ScriptCode& s : codes) names.scripts.push_back(s.name);

  // The file's names stand as they are; a name that BOS cannot read, or that
  // two things share, keeps the text from compiling to the same code. Two
  // scripts of one name are the exception: the compiler lays out both, in
  // order, as shipped files hold them (a call names the first, which the
  // round trip checks).
  std::unordered_set<std::string> taken;
  std::vector<std::string> unusable;
  std::unordered_set<std::string> pieceNames;  // folded, made at the first name that two things share
  for (const auto* list : {&names.pieces, &names.scripts})
    for (const std::string& name : *list) {
      std::string folded = compiler::FoldLower(name);
      if (!IsIdentifier(name, folded)) {
        unusable.push_back(name);
        continue;
      }
      if (taken.insert(folded).second) continue;
      if (list == &names.scripts && pieceNames.empty())
        for (const std::string& piece : names.pieces) pieceNames.insert(compiler::FoldLower(piece));
      if (list == &names.pieces || pieceNames.count(folded) != 0) unusable.push_back(name);
    }
  names.fileNames.assign(taken.begin(), taken.end());
  const std::string staticPrefix = FreePrefix("static", taken);
  names.argumentPrefix = FreePrefix("arg", taken);
  names.localPrefix = FreePrefix("local", taken);

  // Kept for the thread: the next file reuses the room its nodes grew to.
  thread_local Tree tree;
  tree.exprs.clear();
  tree.kids.clear();
  tree.stmts.clear();
  tree.items.clear();
  tree.notes.clear();
  std::vector<ScriptStructure> scripts;
  scripts.reserve(codes.size());
  for (const ScriptCode& code : codes) scripts.push_back(RecoverScript(file, code, tree));
  // The recovery reads no play-sound in a file without sounds.
  if (file.SoundCount() > 0) {
    SoundNumbering sounds(file, tree, names);
    for (ScriptStructure& s : scripts)
      if (!sounds.Walk(s.body)) s.readable = false;
  }

  // Names by role, free of the file's names, the words of the language and
  // the headers' macros; none of them has the form of our plain names.
  NameSpace space(std::move(taken), headers.empty() ? nullptr : &headers);
  names.roles = NameByRole(tree, scripts, names.scripts, file.StaticVarCount(), space);
  names.headers = headers.empty() ? nullptr : &headers;
  for (int32_t k = 0; k < file.StaticVarCount(); ++k) {
    const std::string& role = names.roles.statics[static_cast<size_t>(k)];
    names.statics.push_back(role.empty() ? staticPrefix + std::to_string(k) : role);
    if (!role.empty()) names.fileNames.push_back(compiler::FoldLower(role));
  }
  for (const auto& [mask, name] : names.roles.signalNames) names.fileNames.push_back(compiler::FoldLower(name));

  // How many of a script's opening locals are arguments: what every call of
  // it passes, when the calls agree; else all of them.
  std::vector<int32_t> passed(codes.size(), -1);
  for (const Stmt& s : tree.stmts) {
    if (s.kind != StmtKind::Call) continue;
    int32_t& count = passed[static_cast<size_t>(s.operand[0])];
    count = count == -1 || count == s.operand[1] ? s.operand[1] : -2;
  }

  // Kept for the thread: its lines are moved out, its room stays.
  thread_local std::vector<std::string> scriptLines;
  scriptLines.clear();
  UsedConstants used;
  for (size_t k = 0; k < scripts.size(); ++k) {
    const ScriptStructure& s = scripts[k];
    const ScriptCode& code = codes[k];
    const int32_t calls = passed[k];
    const int32_t arguments = calls >= 0 && calls <= s.leadingLocals ? calls : s.leadingLocals;
    if (k > 0) scriptLines.push_back("");
    PrintScript(tree, s, static_cast<int32_t>(k), code.name, arguments, names, conventions, scriptLines, used);

    ScriptReport report;
    report.name = code.name;
    report.readable = s.readable && unusable.empty();
    report.leavesOut = !s.readable;
    report.ownWordsOnly = s.ownWordsOnly;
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
  // The constants by the headers that give them, else by lines of our own.
  std::vector<std::pair<std::string, int32_t>> constants;
  for (const auto& [kind, value] : used.All()) constants.push_back({names.ConstantName(kind, value), value});
  if (!headers.empty()) {
    std::vector<std::string> ownNames = names.pieces;
    ownNames.insert(ownNames.end(), names.scripts.begin(), names.scripts.end());
    ownNames.insert(ownNames.end(), names.statics.begin(), names.statics.end());
    for (const auto& slots : names.roles.slotNames) ownNames.insert(ownNames.end(), slots.begin(), slots.end());
    for (const auto& [mask, name] : names.roles.signalNames) ownNames.push_back(name);
    for (const std::string& include : IncludesFor(headers, constants, ownNames))
      out.lines.push_back("#include \"" + include + "\"");
  }
  for (const auto& [name, value] : constants)
    if (!name.empty()) out.lines.push_back("#define " + name + " " + std::to_string(value));
  if (!names.pieces.empty()) out.lines.push_back(Declaration("piece", names.pieces));
  if (!names.statics.empty()) out.lines.push_back(Declaration("static-var", names.statics));
  if (!names.roles.signalNames.empty()) {
    out.lines.push_back("");
    for (const auto& [mask, name] : names.roles.signalNames)
      out.lines.push_back("#define " + name + " " + std::to_string(mask));
  }
  if (!out.lines.empty() && !scriptLines.empty()) out.lines.push_back("");
  out.lines.reserve(out.lines.size() + scriptLines.size());
  out.lines.insert(out.lines.end(), std::make_move_iterator(scriptLines.begin()),
                   std::make_move_iterator(scriptLines.end()));
  out.readable =
      std::all_of(out.scripts.begin(), out.scripts.end(), [](const ScriptReport& r) { return r.readable; }) &&
      unusable.empty();
  return out;
}

std::string StructuredFileBytes(const StructuredText& text) {
  size_t size = 0;
  for (const std::string& line : text.lines) size += line.size() + 2;
  // Laid out at its size and filled in place: no append checks its room.
  std::string bytes(size, '\0');
  char* at = bytes.data();
  for (const std::string& line : text.lines) {
    std::memcpy(at, line.data(), line.size());
    at += line.size();
    at[0] = '\r';
    at[1] = '\n';
    at += 2;
  }
  return bytes;
}

}  // namespace quorvel::decompiler
