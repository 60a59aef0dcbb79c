// The open command: a COB file read, shown in the information panel and the
// hidden lists, checked, translated and post-processed into the lines that a
// front end shows and saves. The window, the command line, the fuzzer, the
// benchmark and the tests all run it through these functions.
//
//   bytes --CobFile::FromBytes--> CobFile --TranslateScripts--> lines + Translation
//         --PostProcess--> lines
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "cob/display.h"
#include "cob/line_list.h"
#include "translate/translate.h"

namespace quorvel {

// How opening a file ended.
enum class OpenOutcome {
  Translated,  // the text is in the lines
  Loaded,      // read and checked (the first stage only)
  IoError,     // the file could not be read; nothing changed but the file label
  Refused,     // the bytes cannot be a COB file we translate; the status label says why
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Translated;
  std::string message;                // the reason, for IoError and Refused
  std::optional<CobRefusal> refusal;  // for Refused
  std::optional<CobFile> file;        // once loaded
  Translation translation;            // once translated
};

struct OpenOptions {
  bool postProcessing = true;  // false: the lines as the walk leaves them
  size_t textBudget = TranslateOptions::kDefaultTextBudget;
};

// The whole command on the file at `path`, or on its bytes already read
// (batch runs, fuzzing). The path is the name the user chose: the file label
// and the banner show it. `lines` are the front end's, which the display may
// show at any repaint: they keep the earlier text when the file cannot be
// read or is refused for its size, are emptied when its header or tables are
// refused, and hold the new text when it is translated.
[[nodiscard]] OpenResult OpenCobFile(Display& display, LineList& lines, const std::string& path,
                                     const OpenOptions& options = {});
[[nodiscard]] OpenResult OpenCobBytes(Display& display, LineList& lines, const std::string& path,
                                      std::vector<uint8_t> bytes, const OpenOptions& options = {});

// The first stage alone: the file read and checked, its header shown in the
// panel and its tables in the hidden lists (outcome Loaded, with the file),
// or the reason it is not (the file label is the command's, not set here).
[[nodiscard]] OpenResult LoadCobFile(Display& display, LineList& lines, const std::string& path);
// `maxBytes` is the translation's limit unless a reader that translates
// nothing (the header's panel) takes longer files.
[[nodiscard]] OpenResult LoadCobBytes(Display& display, LineList& lines, const std::string& path,
                                      std::vector<uint8_t> bytes, size_t maxBytes = kCobImageSize);

// The information panel's values of a header, and the hidden lists of a
// file's script names, piece names and script extents.
void ShowHeader(Display& display, const CobHeader& header);
void ShowTables(Display& display, const CobFile& file);

// The saved form of the lines: each followed by CR LF, bytes as they are.
std::string BosFileBytes(const LineList& lines);

}  // namespace quorvel
