// Running one mode of the command line over its inputs: folders expanded and
// mirrored, outputs named and checked against each other and the inputs,
// files done in parallel, a status line for each in input order.
//
// A mode is what differs between the command line's forms: which files a
// folder is searched for, what one input gives (its output bytes, its status
// line and whether it counts as a failure) and the extension of its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

enum class Verdict {
  Clean,     // done, nothing to say under -q
  Warned,    // done, but the status line is worth reading
  Failed,    // not done, or its output could not be written: exit status 1
  Repeated,  // the same input with the same output was given before: left out
};

// What one input gave.
struct FileResult {
  Verdict verdict = Verdict::Failed;
  std::string status;                      // the status line after "PATH: "
  std::optional<std::string> output;       // the bytes to write; none for a mode that writes nothing
  std::vector<std::string> messages = {};  // lines printed before the status line (a compiler's errors)
  std::vector<std::string> notes = {};     // lines after it, each after "PATH: " (what the error panel is about)
};

struct InputFile {
  std::string shown;     // the path as given, or as found under a given folder
  std::string fullPath;  // absolute and lexically normal, for the texts that name the file
  std::vector<uint8_t> bytes;
};

struct Mode {
  std::string inputExtension;   // what folders are searched for, in any letter case (".cob")
  std::string outputExtension;  // what replaces an input's extension under --out-dir (".bos")
  std::string doneWord;         // for the progress and summary lines ("translated")
  size_t inputLimit = 0;        // bytes read of an input at most; one more than a mode takes tells a file too long
  // The work on one input. Called from several threads at once: it must keep
  // its state to itself.
  std::function<FileResult(const InputFile&)> run;
  // A line printed after every file's, when the mode has one to add (the
  // totals of a round trip); called once all files are done.
  std::function<std::string()> closingLine;
  // True for an input that is the wrong kind of file for the mode: its own
  // refusal tells more than that its output would replace it, and is given
  // instead.
  std::function<bool(const std::vector<uint8_t>&)> wrongKind;
};

// Where the outputs go.
struct Destination {
  enum class Kind {
    StandardOutput,  // one input; its output to standard output
    File,            // one input; its output to `path` ("-" is standard output)
    Folder,          // under `path`, mirroring the folders given
    Nowhere,         // outputs are not written (a mode that only reports)
  };
  Kind kind = Kind::StandardOutput;
  std::string path;
};

struct BatchSettings {
  int jobs = 0;           // files done at a time; 0 one per core
  bool quiet = false;     // no status line for a Clean file
  bool terminal = false;  // standard error is a terminal: progress and summary lines
};

// Runs `mode` over `inputs`; returns the exit status (0 every file done,
// 1 any failed).
int RunBatch(const Mode& mode, const std::vector<std::string>& inputs, const Destination& destination,
             const BatchSettings& settings, std::ostream& out, std::ostream& err);

// The name a text shows for a file: its full path, as the open dialog
// would give it.
std::string FullPath(const std::string& path);

}  // namespace quorvel
