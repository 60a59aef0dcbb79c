// The open command of the structured text, beside OpenCobFile: a file's
// structured text, whether it compiles back to the file's code, and the
// status line that says so. The window, the page and the command line's
// --structured and --verify all take it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "compiler/dialect.h"
#include "decompiler/decompiler.h"
#include "decompiler/headers.h"
#include "decompiler/round_trip.h"

namespace quorvel::decompiler {

// What the text is made from besides the file. New inputs (the mod's header
// files, folders to search for them, the compiler's settings) go here, each
// with a default that keeps today's text.
struct StructuredOptions {
  bool roundTrip = true;  // compile the text and compare its code with the file's
  // The compiler's conventions the text is written in (--dialect): its
  // constants in their units, its pragma line naming them. Without them, the
  // default, or the first preset of the same linear unit that gives more
  // scripts back.
  std::optional<compiler::Dialect> dialect;
  // The mod's headers (headers.h): the text uses their names and includes
  // them. Checked: when their names keep a script from compiling back that
  // the text without them gives back, the text is made without them.
  ModHeaders headers;
};

struct StructuredResult {
  StructuredText text;
  std::optional<RoundTrip> roundTrip;  // when asked for
  std::string summary;                 // RoundTripSummary, every line; empty without a round trip

  // The scripts whose every word the text gives as statements.
  size_t WrittenAsStatements() const;
  // The first line of the summary: "12 of 12 scripts round-trip".
  std::string RoundTripLine() const { return summary.substr(0, summary.find('\n')); }
  // The status line of a front end that shows the text: "STRUCTURED: " and
  // the round trip's first line.
  std::string StatusLine() const { return "STRUCTURED: " + RoundTripLine(); }
  // What --structured says of a file: the scripts written as statements,
  // the round trip's first line, and whether comments name words left out.
  std::string WrittenLine() const;
  // The text as it is saved (CR LF line ends).
  std::string Bytes() const { return StructuredFileBytes(text); }
};

[[nodiscard]] StructuredResult OpenStructured(const CobFile& file, const StructuredOptions& options = {});
// The same with the mod's headers given apart, in place of options.headers,
// so that a batch shares one value of a folder's headers between its files.
[[nodiscard]] StructuredResult OpenStructured(const CobFile& file, const StructuredOptions& options,
                                              const ModHeaders& headers);

// Bytes read as a COB file for the structured text: up to kLongCobBytes; a
// refusal's message names the file by `path`.
struct StructuredRead {
  std::optional<CobFile> file;
  std::string refusal;  // when there is no file
};
StructuredRead ReadForStructured(std::vector<uint8_t> bytes, const std::string& path);

}  // namespace quorvel::decompiler
