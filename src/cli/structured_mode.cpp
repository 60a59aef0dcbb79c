// --structured: each COB file given back as BOS text with blocks and
// expressions, which a compiler turns back into the file's code; the status
// line says how many scripts do come back, and the exit status whether the
// text compiles. The mod's headers beside the file and in the -I folders
// give their names.
#include <memory>

#include "cli/modes.h"
#include "decompiler/headers.h"
#include "decompiler/structured_open.h"

namespace quorvel {

namespace {

FileResult Structure(const InputFile& input, const decompiler::StructuredOptions& options,
                     decompiler::HeadersByFolder& headers) {
  decompiler::StructuredRead read = decompiler::ReadForStructured(input.bytes, input.fullPath);
  if (!read.file) return {Verdict::Failed, RefusedStatus(read.refusal, input), std::nullopt};
  const auto beside = headers.Beside(input.fullPath);
  const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file, options, *beside);
  const bool whole = result.text.readable && result.roundTrip && result.roundTrip->Complete();
  // A text that does not compile is still written, for what it shows, but
  // the exit status says so.
  const bool compiles = !result.roundTrip || result.roundTrip->compileError.empty();
  return {!compiles ? Verdict::Failed : whole ? Verdict::Clean : Verdict::Warned, result.WrittenLine(), result.Bytes()};
}

}  // namespace

Mode StructuredMode(const decompiler::StructuredOptions& options, const std::vector<std::string>& includeDirs) {
  auto headers = std::make_shared<decompiler::HeadersByFolder>(includeDirs);
  Mode mode = CobToBosMode([options, headers](const InputFile& input) { return Structure(input, options, *headers); });
  mode.inputLimit = kLongCobBytes + 1;
  return mode;
}

}  // namespace quorvel
