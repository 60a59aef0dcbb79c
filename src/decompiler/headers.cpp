/*
 * Gathers the .h files of a list of folders and turns them into tables: which files define a
 * macro, which number a name stands for, and which headers each file reaches. Files are referred
 * to by their index in `files` throughout. Parsing strips comments, reads directives line by line,
 * then closes the include lists over every depth and indexes the numbers last. Conditional
 * directives are not evaluated, so defines in both branches of an #if count. A mutex-guarded cache
 * keeps one finished, const result per folder, which threads can share.
 */
#include "decompiler/headers.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "cob/file_bytes.h"
#include "compiler/lexer.h"

namespace quorvel::decompiler {

namespace {

// Headers are small; a larger file is no header of a unit script.
constexpr size_t kHeaderLimit = size_t{4} << 20;

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text without comments, its continued lines joined; line breaks kept.
std::string WithoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '/' && k + 1 < text.size() && text[k + 1] == '/') {
      while (k < text.size() && text[k] != '\n') ++k;
      out += '\n';
    } else if (c == '/' && k + 1 < text.size() && text[k + 1] == '*') {
      k += 2;
      while (k + 1 < text.size() && !(text[k] == '*' && text[k + 1] == '/')) {
        if (text[k] == '\n') out += '\n';
        ++k;
      }
      // Moves to the closing '/', which the loop's own step then passes; the space keeps the words
      // on either side of the comment apart.
      ++k;
      out += ' ';
    } else if (c == '\\' && k + 1 < text.size() && (text[k + 1] == '\n' || text[k + 1] == '\r')) {
      // Nothing is written for the backslash or its line end, so a #define continued over lines
      // reaches the parser as one line. CR LF counts as one line end here.
      ++k;
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      // CR LF outside comments becomes two line breaks; the empty line between them is skipped by
      // the parser.
      out += c == '\r' ? '\n' : c;
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\f\v");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\f\v") - a + 1);
}

// A whole number as a #define gives it: decimal or hexadecimal, with a sign,
// perhaps in parentheses; nothing else.
std::optional<int32_t> WholeNumber(std::string text) {
  // Parentheses are peeled only before the sign is read: "((-5))" gives -5, while "-(5)" stops at
  // the '(' and gives nothing.
  text = Trim(text);
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = Trim(text.substr(1, text.size() - 2));
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text = Trim(text.substr(1));
  }
  if (text.empty()) return std::nullopt;
  int base = 10;
  size_t k = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    k = 2;
  }
  int64_t v = 0;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * base + digit;
    // Checked after each digit, so v stays at most 2^32 before the next step and long digit
    // strings cannot overflow the 64-bit value.
    if (v > (int64_t{1} << 32)) return std::nullopt;
  }
  if (negative) v = -v;
  // The range spans both signed and unsigned 32-bit spellings: 0xFFFFFFFF comes out as -1, the
  // same word as "-1". 4294967296 passes the check in the loop and is refused here.
  if (v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

std::optional<int32_t> ModHeaders::ValueOf(const std::string& name) const {
  // Once indexed, a name absent from `numbers` has no usable value, and no scan follows.
  if (numbersIndexed) {
    const auto number = numbers.find(name);
    if (number == numbers.end()) return std::nullopt;
    return number->second;
  }
  return ScanValueOf(name);
}

std::optional<int32_t> ModHeaders::ScanValueOf(const std::string& name) const {
  const auto found = macros.find(name);
  if (found == macros.end()) return std::nullopt;
  int32_t count = 0;
  int32_t value = 0;
  for (const HeaderDefine& d : defines) {
    if (d.name != name) continue;
    // Repeated defines are accepted while they agree: 5 and 5 give 5, 5 and 6 give nothing.
    if (count++ > 0 && d.value != value) return std::nullopt;
    value = d.value;
  }
  // A name also defined as something other than a number is no number.
  if (count == 0 || static_cast<size_t>(count) != found->second.size()) return std::nullopt;
  return value;
}

ModHeaders ParseHeaders(std::vector<HeaderFile> files) {
  ModHeaders h;
  h.files = std::move(files);
  const size_t n = h.files.size();
  // Holds until a line that does not start with '#' turns up; directives of any kind leave it
  // true.
  h.onlyDefinitions.assign(n, true);
  std::vector<std::set<int32_t>> direct(n);
  for (size_t f = 0; f < n; ++f) {
    const std::string text = WithoutComments(h.files[f].text);
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = Trim(text.substr(start, end - start));
      start = end + 1;
      if (line.empty()) continue;
      if (line[0] != '#') {
        h.onlyDefinitions[f] = false;
        continue;
      }
      const std::string directive = Trim(line.substr(1));
      size_t w = 0;
      while (w < directive.size() && IsNameChar(directive[w])) ++w;
      const std::string word = directive.substr(0, w);
      const std::string rest = Trim(directive.substr(w));
      if (word == "define") {
        size_t e = 0;
        while (e < rest.size() && IsNameChar(rest[e])) ++e;
        const std::string name = rest.substr(0, e);
        if (name.empty()) continue;
        // Added once per #define, even twice for the same file and for macros without a number,
        // because ScanValueOf compares this list's length with its count of numeric defines.
        h.macros[name].push_back(static_cast<int32_t>(f));
        // Only a '(' directly after the name marks arguments: "F(x)" is skipped, while "F (3)"
        // defines F as 3.
        if (e < rest.size() && rest[e] == '(') continue;  // a macro with arguments
        if (const std::optional<int32_t> value = WholeNumber(rest.substr(e)))
          h.defines.push_back({name, *value, static_cast<int32_t>(f)});
      } else if (word == "include" && rest.size() > 2 && (rest[0] == '"' || rest[0] == '<')) {
        const size_t close = rest.find(rest[0] == '"' ? '"' : '>', 1);
        if (close == std::string::npos) continue;
        // Matched by file name alone, ignoring directories and letter case: "scripts/ExpType.h"
        // finds a loaded "exptype.h". Includes of files that were not loaded add nothing.
        const std::string wanted =
            compiler::FoldLower(std::filesystem::path(rest.substr(1, close - 1)).filename().string());
        for (size_t g = 0; g < n; ++g)
          if (g != f && compiler::FoldLower(h.files[g].name) == wanted) direct[f].insert(static_cast<int32_t>(g));
      }
    }
  }
  // What each file includes, through any depth.
  h.includes.resize(n);
  for (size_t f = 0; f < n; ++f) {
    std::set<int32_t> seen;
    std::vector<int32_t> todo(direct[f].begin(), direct[f].end());
    while (!todo.empty()) {
      const int32_t g = todo.back();
      todo.pop_back();
      // Skipping files already seen ends include cycles, and skipping f keeps a file out of its
      // own list.
      if (g == static_cast<int32_t>(f) || !seen.insert(g).second) continue;
      todo.insert(todo.end(), direct[static_cast<size_t>(g)].begin(), direct[static_cast<size_t>(g)].end());
    }
    h.includes[f].assign(seen.begin(), seen.end());
  }
  // Each name's value once, for the many asks of the texts: the search of
  // every define per ask cost more than the rest of the text.
  for (const HeaderDefine& d : h.defines)
    if (!h.numbers.count(d.name))
      if (const std::optional<int32_t> value = h.ScanValueOf(d.name)) h.numbers.emplace(d.name, *value);
  // Set only after the index is filled, which is why the loop above calls ScanValueOf directly.
  // Defines added later would not be seen by ValueOf.
  h.numbersIndexed = true;
  return h;
}

std::vector<HeaderFile> ReadHeaderFolders(const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::vector<HeaderFile> out;
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> paths;
    // A bare file name has an empty parent path, read here as the current folder. With the error
    // code, a folder that cannot be opened yields no headers instead of throwing.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (compiler::FoldLower(p.extension().string()) == ".h") paths.push_back(p);
    }
    // Directory order is unspecified; sorting makes the file numbers, and the choices that depend
    // on them, repeatable.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
      const std::string name = p.filename().string();
      // The first file of a name wins, ignoring case, so earlier folders take precedence over
      // later ones.
      if (!names.insert(compiler::FoldLower(name)).second) continue;
      const Result<std::vector<uint8_t>> bytes = ReadRegularFile(p.string(), kHeaderLimit);
      if (!bytes) continue;
      out.push_back({name, std::string(bytes->begin(), bytes->end())});
    }
  }
  return out;
}

ModHeaders HeadersBeside(const std::string& cobPath, const std::vector<std::string>& folders) {
  // The file's own folder goes first, so its headers win over same-named ones in `folders`.
  std::vector<std::string> all{std::filesystem::path(cobPath).parent_path().string()};
  all.insert(all.end(), folders.begin(), folders.end());
  return ParseHeaders(ReadHeaderFolders(all));
}

std::shared_ptr<const ModHeaders> HeadersByFolder::Beside(const std::string& cobPath) {
  const std::string folder = std::filesystem::path(cobPath).parent_path().string();
  {
    // The inner scope releases the mutex before the slow read and before it is locked again below;
    // a std::mutex cannot be locked twice by one thread.
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byFolder_.find(folder);
    if (found != byFolder_.end()) return found->second;
  }
  // Read without the lock: two threads may read the same folder at once, and
  // the first one kept is as good as the other.
  auto headers = std::make_shared<const ModHeaders>(HeadersBeside(cobPath, folders_));
  const std::lock_guard<std::mutex> lock(mutex_);
  // emplace keeps an entry that another thread stored meanwhile, so both callers get the same
  // object and the later copy is dropped.
  return byFolder_.emplace(folder, std::move(headers)).first->second;
}

}  // namespace quorvel::decompiler
