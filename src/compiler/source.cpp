/*
 * Turns raw file bytes into stored text whose lines end in LF and whose backslash-joined lines are
 * merged, and gathers errors and warnings as printable messages. Each joined line leaves a splice,
 * so a place in the shortened text can still be traced to its original line. Diagnostics looks up
 * a file's path in the SourceSet by the id that Add returned.
 */
#include "compiler/source.h"

#include <algorithm>
#include <cstring>

namespace quorvel::compiler {

uint32_t SourceSet::Add(std::string path, std::string_view bytes) {
  SourceFile file;
  file.path = std::move(path);
  std::string& text = file.text;
  // The text never outgrows the input, since each step copies, shortens or drops bytes.
  text.reserve(bytes.size() + 1);
  // Runs up to the next CR or backslash are copied whole. Lines are counted
  // only where a joined line needs its place, in what is already copied.
  uint32_t line = 1;
  size_t counted = 0;  // text up to here is counted in `line`
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // A miss gives `end`, so the std::min below needs no special case and reaching `end` finishes
  // the loop.
  auto next = [end](const char* from, char c) {
    const void* found = from < end ? std::memchr(from, c, static_cast<size_t>(end - from)) : nullptr;
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const char* p = begin;
  const char* cr = next(p, '\r');
  const char* backslash = next(p, '\\');
  while (p < end) {
    const char* special = std::min(cr, backslash);
    text.append(p, static_cast<size_t>(special - p));
    p = special;
    if (p == end) break;
    if (p == cr) {
      // CR LF and a lone CR end a line as LF does.
      text.push_back('\n');
      p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
      cr = next(p, '\r');
      continue;
    }
    // A backslash right before a line end joins the lines.
    const char* after = p + 1;
    if (after < end && *after == '\r') ++after;
    if (after < end && *after == '\n') ++after;
    if (after == p + 1) {
      text.push_back('\\');
    } else {
      // The + 1 is for the line end being dropped, which never reaches `text`. For "a\nb\\\nc",
      // `text` holds "a\nb" here, so line becomes 1 + 1 + 1 = 3, the line where "c" stands.
      line +=
          static_cast<uint32_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted), text.end(), '\n')) + 1;
      counted = text.size();
      file.splices.push_back({text.size(), line, 1});
    }
    p = after;
    backslash = next(p, '\\');
    // A join may have swallowed the CR that `cr` points to; left behind p, it would make the next
    // run's length negative.
    if (cr < p) cr = next(p, '\r');
  }
  // The id is the file's index in files_, so it must be taken before the push.
  const uint32_t id = static_cast<uint32_t>(files_.size());
  byPath_.emplace(file.path, id);
  files_.push_back(std::move(file));
  return id;
}

// The wider signed result keeps -1 apart from every 32-bit id.
int64_t SourceSet::Find(const std::string& path) const {
  const auto it = byPath_.find(path);
  return it == byPath_.end() ? int64_t{-1} : int64_t{it->second};
}

// The view points into the stored string, so it holds only while kept_ leaves that string in
// place.
std::string_view SourceSet::Keep(std::string text) {
  kept_.push_back(std::move(text));
  return kept_.back();
}

// Gives "a.c:3:7: error: text", "a.c: error: text" when the line is 0, or "error: text" without a
// file.
std::string FormatDiagnostic(const Diagnostic& d) {
  std::string out;
  if (!d.file.empty()) {
    out += d.file;
    if (d.line > 0) out.append(":").append(std::to_string(d.line)).append(":").append(std::to_string(d.column));
    out += ": ";
  }
  return out + (d.severity == Severity::Warning ? "warning: " : "error: ") + d.message;
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  out.append(text);
  return out += "'";
}

void Diagnostics::Add(SourcePos pos, std::string message, Severity severity) {
  Diagnostic d;
  if (pos.line > 0) {
    d.file = sources_.File(pos.file).path;
    d.line = pos.line;
    d.column = pos.column;
  }
  d.message = std::move(message);
  d.severity = severity;
  list_.push_back(std::move(d));
}

// Once Full() holds, further errors are dropped uncounted; warnings skip that check and leave
// errors_ alone.
void Diagnostics::Error(SourcePos pos, std::string message) {
  if (Full()) return;
  ++errors_;
  Add(pos, std::move(message), Severity::Error);
}

void Diagnostics::FileError(const std::string& path, std::string message) {
  if (Full()) return;
  ++errors_;
  list_.push_back({path, 0, 0, std::move(message)});
}

void Diagnostics::Warning(SourcePos pos, std::string message) { Add(pos, std::move(message), Severity::Warning); }

void Diagnostics::FileWarning(const std::string& path, std::string message) {
  list_.push_back({path, 0, 0, std::move(message), Severity::Warning});
}

}  // namespace quorvel::compiler
