// Source files as the compiler holds them, positions in them, and the
// error messages that name those positions.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel::compiler {

// A place in a source: file number, line and column from 1 (columns count
// bytes). Line 0 means no place.
struct SourcePos {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
};

// Where a joined line ("\" at a line's end) goes on: the offset in the
// cleaned text and the line and column the next byte had in the file.
struct Splice {
  size_t offset;
  uint32_t line;
  uint32_t column;
};

struct SourceFile {
  std::string path;  // as it was opened, for messages
  // The bytes with every line end made "\n" (CR LF and lone CR included) and
  // every backslash-newline removed.
  std::string text;
  std::vector<Splice> splices;
};

// Every file a compilation has read; token texts point into them, so they
// stay put (a deque never moves its elements).
class SourceSet {
 public:
  // Adds a file's bytes, cleaned; returns its number.
  uint32_t Add(std::string path, std::string_view bytes);
  const SourceFile& File(uint32_t id) const { return files_[id]; }
  size_t Size() const { return files_.size(); }
  // The number of a file already read under this path, or -1.
  int64_t Find(const std::string& path) const;
  // Keeps a text alive as long as the set (a token joined across a splice).
  std::string_view Keep(std::string text);

 private:
  std::deque<SourceFile> files_;
  std::unordered_map<std::string, uint32_t> byPath_;
  std::deque<std::string> kept_;
};

// An error stops the file from being written; a warning points at code that
// compiles but may not do what its writer meant, and changes nothing.
enum class Severity : uint8_t { Error, Warning };

struct Diagnostic {
  std::string file;
  uint32_t line = 0;
  uint32_t column = 0;
  std::string message;
  Severity severity = Severity::Error;
};

// "armpw.bos:12:5: error: expected ';' after statement"; without a place,
// "file: error: message" or "error: message". A warning says "warning:".
std::string FormatDiagnostic(const Diagnostic& d);

// A name or token as the messages quote it: 'name'.
std::string Quoted(std::string_view text);

// Collects errors, up to a limit past which a compilation stops, and
// warnings, which no limit counts.
class Diagnostics {
 public:
  Diagnostics(const SourceSet& sources, size_t maxErrors) : sources_(sources), maxErrors_(maxErrors) {}
  void Error(SourcePos pos, std::string message);
  // An error about a file that has no number (the main file unread).
  void FileError(const std::string& path, std::string message);
  void Warning(SourcePos pos, std::string message);
  void FileWarning(const std::string& path, std::string message);
  bool AnyErrors() const { return errors_ > 0; }
  // True once the limit is reached: callers stop at the next easy point.
  bool Full() const { return errors_ >= maxErrors_; }
  std::vector<Diagnostic> Take() { return std::move(list_); }

 private:
  void Add(SourcePos pos, std::string message, Severity severity);

  const SourceSet& sources_;
  size_t maxErrors_;
  size_t errors_ = 0;
  std::vector<Diagnostic> list_;
};

}  // namespace quorvel::compiler
