// --structured: each COB file given back as BOS text with blocks and
// expressions, which a compiler turns back into the file's code; the status
// line says how many scripts do come back. The mod's headers beside the file
// and in the -I folders give their names.
#include "cli/modes.h"
#include "decompiler/headers.h"
#include "decompiler/structured_open.h"

namespace quorvel {

namespace {

FileResult Structure(const InputFile& input, decompiler::StructuredOptions options,
                     const std::vector<std::string>& includeDirs) {
  decompiler::StructuredRead read = decompiler::ReadForStructured(input.bytes, input.fullPath);
  if (!read.file) return {Verdict::Failed, RefusedStatus(read.refusal, input), std::nullopt};
  options.headers = decompiler::HeadersBeside(input.fullPath, includeDirs);
  const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file, options);
  const bool whole = result.text.readable && result.roundTrip && result.roundTrip->Complete();
  return {whole ? Verdict::Clean : Verdict::Warned, result.WrittenLine(), result.Bytes()};
}

}  // namespace

Mode StructuredMode(const decompiler::StructuredOptions& options, const std::vector<std::string>& includeDirs) {
  Mode mode = CobToBosMode(
      [options, includeDirs](const InputFile& input) { return Structure(input, options, includeDirs); });
  mode.inputLimit = kLongCobBytes + 1;
  return mode;
}

}  // namespace quorvel
