// Runs the core on files built by the assembler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cob/recorder.h"
#include "open/open_command.h"

namespace quorvel::test {

// A directory of its own for each test, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes the bytes to a file of that name in the directory; returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The regular files of a folder, sorted by name, so that every run meets
// them in one order. The corpus tests see to the folder first: each skips
// with its own message when it is missing.
std::vector<std::filesystem::path> RegularFilesIn(const std::filesystem::path& folder);

// One window's worth of core: a recorder, the lines it shows, and the open
// command run on them.
struct Session {
  Recorder recorder;
  LineList lines;
  OpenOptions options;
  ScratchDir dir;

  // Writes the bytes as unit.cob (or `name`) and runs the open command on it.
  OpenResult Open(const std::vector<uint8_t>& bytes, const std::string& name = "unit.cob");
  // The open command on a file's path.
  OpenResult OpenPath(const std::string& path);
  // The first stage only: reads and checks the file, shows its header and
  // tables; throws when it is refused. Returns the file's length.
  int32_t Load(const std::vector<uint8_t>& bytes, const std::string& name = "unit.cob");

  std::vector<std::string> Lines() const { return {lines.begin(), lines.end()}; }
  // The file the last successful Load or Open read, and what the last
  // translation left.
  const CobFile& file() const;
  const Translation& translation() const { return translation_; }

 private:
  OpenResult Keep(OpenResult result);
  std::optional<CobFile> file_;
  Translation translation_;
};

// The lines a file translates to; `post` false leaves out the post-processing.
std::vector<std::string> TranslateLines(const std::vector<uint8_t>& bytes, bool post = true);

}  // namespace quorvel::test
