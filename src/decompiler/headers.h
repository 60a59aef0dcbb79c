// The mod's own headers, as the structured text uses them: the names their
// #define lines give to numbers, and which header to include for a name.
// Mods keep their .h files beside their COB files; the front ends gather
// them (the CLI from the COB file's folder and -I, the window from the
// folder of the file it opened, the page from the files given with it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel::decompiler {

struct HeaderFile {
  std::string name;  // the file name as an #include line gives it ("exptype.h")
  std::string text;  // its bytes
};

// A #define of a whole number: "#define FALL 4", "#define X 0x10".
struct HeaderDefine {
  std::string name;
  int32_t value = 0;
  int32_t file = 0;  // index into ModHeaders::files
};

struct ModHeaders {
  std::vector<HeaderFile> files;
  std::vector<HeaderDefine> defines;  // in the order read, file by file
  // Every name a header defines as a macro (of any kind), with the files that
  // define it: a name of the text that a header's macro would replace.
  std::unordered_map<std::string, std::vector<int32_t>> macros;
  // Per file: it holds only preprocessor lines and comments, so that an
  // #include of it adds no piece, variable or script to the text.
  std::vector<bool> onlyDefinitions;
  // Per file: the headers of the list it includes, directly or not.
  std::vector<std::vector<int32_t>> includes;

  // ValueOf of every name that has a value, made by ParseHeaders, which
  // sets numbersIndexed: ValueOf then looks it up instead of searching the
  // defines.
  std::unordered_map<std::string, int32_t> numbers;
  bool numbersIndexed = false;

  bool empty() const { return files.empty(); }
  // The value a name has in every header that defines it as a number; none
  // when a header defines it otherwise or with another value.
  [[nodiscard]] std::optional<int32_t> ValueOf(const std::string& name) const;
  // ValueOf from the defines themselves.
  [[nodiscard]] std::optional<int32_t> ScanValueOf(const std::string& name) const;
};

ModHeaders ParseHeaders(std::vector<HeaderFile> files);

// The .h files (any case of the extension) of each folder, in name order; a
// file name met again in a later folder is left out, as an include search
// takes the first. Unreadable files and folders are passed over.
std::vector<HeaderFile> ReadHeaderFolders(const std::vector<std::string>& folders);

// The headers of a COB file: those in its folder, then those of `folders`.
ModHeaders HeadersBeside(const std::string& cobPath, const std::vector<std::string>& folders);

// HeadersBeside for the many files of a batch: each folder's headers are
// read and parsed once, not once for every COB file in it (listing a folder
// of hundreds of files for each of them cost more than the texts). Shared by
// the batch's threads.
class HeadersByFolder {
 public:
  explicit HeadersByFolder(std::vector<std::string> folders) : folders_(std::move(folders)) {}
  std::shared_ptr<const ModHeaders> Beside(const std::string& cobPath);

 private:
  std::vector<std::string> folders_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const ModHeaders>> byFolder_;
};

}  // namespace quorvel::decompiler
