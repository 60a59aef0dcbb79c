// --structured: each COB file given back as BOS text with blocks and
// expressions, which a compiler turns back into the file's code; the status
// line says how many scripts do come back.
#include "cli/modes.h"
#include "decompiler/structured_open.h"

namespace quorvel {

namespace {

FileResult Structure(const InputFile& input, const decompiler::StructuredOptions& options) {
  decompiler::StructuredRead read = decompiler::ReadForStructured(input.bytes, input.fullPath);
  if (!read.file) return {Verdict::Failed, RefusedStatus(read.refusal, input), std::nullopt};
  const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file, options);
  const bool whole = result.text.readable && result.roundTrip && result.roundTrip->Complete();
  return {whole ? Verdict::Clean : Verdict::Warned, result.WrittenLine(), result.Bytes()};
}

}  // namespace

Mode StructuredMode(const decompiler::StructuredOptions& options) {
  Mode mode = CobToBosMode([options](const InputFile& input) { return Structure(input, options); });
  mode.inputLimit = kLongCobBytes + 1;
  return mode;
}

}  // namespace quorvel
