#include "compiler/source.h"

#include <algorithm>

namespace quorvel::compiler {

uint32_t SourceSet::Add(std::string path, std::string_view bytes) {
  SourceFile file;
  file.path = std::move(path);
  file.text.reserve(bytes.size() + 1);
  // Runs without a CR or a backslash are copied whole; lines are counted
  // only to place what follows a joined line.
  uint32_t line = 1;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t special = i;
    while (special < bytes.size() && bytes[special] != '\r' && bytes[special] != '\\') ++special;
    const std::string_view run = bytes.substr(i, special - i);
    file.text.append(run);
    line += static_cast<uint32_t>(std::count(run.begin(), run.end(), '\n'));
    i = special;
    if (i == bytes.size()) break;
    if (bytes[i] == '\r') {
      // CR LF and a lone CR end a line as LF does.
      file.text.push_back('\n');
      ++line;
      i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    // A backslash right before a line end joins the lines.
    size_t after = i + 1;
    if (after < bytes.size() && bytes[after] == '\r') ++after;
    if (after < bytes.size() && bytes[after] == '\n') ++after;
    if (after == i + 1) {
      file.text.push_back('\\');
      ++i;
      continue;
    }
    ++line;
    file.splices.push_back({file.text.size(), line, 1});
    i = after;
  }
  const uint32_t id = static_cast<uint32_t>(files_.size());
  byPath_.emplace(file.path, id);
  files_.push_back(std::move(file));
  return id;
}

int64_t SourceSet::Find(const std::string& path) const {
  const auto it = byPath_.find(path);
  return it == byPath_.end() ? int64_t{-1} : int64_t{it->second};
}

std::string_view SourceSet::Keep(std::string text) {
  kept_.push_back(std::move(text));
  return kept_.back();
}

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string out;
  if (!d.file.empty()) {
    out += d.file;
    if (d.line > 0) out.append(":").append(std::to_string(d.line)).append(":").append(std::to_string(d.column));
    out += ": ";
  }
  return out + "error: " + d.message;
}

void Diagnostics::Error(SourcePos pos, std::string message) {
  if (Full()) return;
  Diagnostic d;
  if (pos.line > 0) {
    d.file = sources_.File(pos.file).path;
    d.line = pos.line;
    d.column = pos.column;
  }
  d.message = std::move(message);
  list_.push_back(std::move(d));
}

void Diagnostics::FileError(const std::string& path, std::string message) {
  if (Full()) return;
  list_.push_back({path, 0, 0, std::move(message)});
}

}  // namespace quorvel::compiler
