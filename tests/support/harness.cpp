/*
 * Puts test bytes on disk and runs the open command on them. Session writes the bytes into its own
 * ScratchDir, passes the path to OpenCobFile or LoadCobFile with its recorder and lines, and sends
 * the result through Keep, which stores the file and the translation for the accessors. A Session
 * can open several files in turn, each successful read replacing the one before.
 */
#include "support/harness.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quorvel::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the buffer must be writable and path_ can be set
  // only after the call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code remove_all reports a failure instead of throwing, which in a destructor
  // would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  return Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = path_ + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> RegularFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

OpenResult Session::Keep(OpenResult result) {
  // A refused file leaves the file and translation of the last successful read in place.
  if (result.file) {
    file_ = std::move(result.file);
    // An optional that was moved from still counts as holding a value; the reset makes the
    // returned result plainly empty, so callers go through file().
    result.file.reset();
    translation_ = result.translation;
  }
  return result;
}

OpenResult Session::Open(const std::vector<uint8_t>& bytes, const std::string& name) {
  return OpenPath(dir.Write(name, bytes));
}

OpenResult Session::OpenPath(const std::string& path) { return Keep(OpenCobFile(recorder, lines, path, options)); }

int32_t Session::Load(const std::vector<uint8_t>& bytes, const std::string& name) {
  const OpenResult load = Keep(LoadCobFile(recorder, lines, dir.Write(name, bytes)));
  if (load.outcome != OpenOutcome::Loaded) throw std::runtime_error(load.message);
  return file_->FileLength();
}

const CobFile& Session::file() const {
  if (!file_) throw std::logic_error("no file was loaded");
  return *file_;
}

std::vector<std::string> TranslateLines(const std::vector<uint8_t>& bytes, bool post) {
  Session s;
  s.options.postProcessing = post;
  const OpenResult r = s.Open(bytes);
  if (r.outcome != OpenOutcome::Translated) throw std::runtime_error(r.message);
  return s.Lines();
}

}  // namespace quorvel::test
