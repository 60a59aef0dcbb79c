// Runs the core on files built by the assembler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cob/recorder.h"
#include "cob/translator.h"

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

// One window's worth of core: a recorder and the translator that reports to it.
struct Session {
  Session();
  Recorder recorder;
  Translator translator;
  ScratchDir dir;

  // Writes the bytes as unit.cob (or `name`) and runs the open command on it.
  OpenResult Open(const std::vector<uint8_t>& bytes, const std::string& name = "unit.cob");
  // Loads the file and reads its tables and branch targets, without translating.
  int32_t Load(const std::vector<uint8_t>& bytes, const std::string& name = "unit.cob");

  std::vector<std::string> Lines() const;
  TranslatorState& state() { return translator.State(); }
  // The file the last Load or Open read.
  const CobFile& file() const { return *translator.State().File; }
};

// The lines a file translates to; `post` false leaves out the post-processing.
std::vector<std::string> TranslateLines(const std::vector<uint8_t>& bytes, bool post = true);

}  // namespace quorvel::test
