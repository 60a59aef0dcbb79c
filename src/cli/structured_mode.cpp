// --structured: each COB file read as a file value and given back as BOS
// text with blocks and expressions, which a compiler turns back into the
// file's code.
#include "cli/modes.h"
#include "cob/cob_file.h"
#include "decompiler/decompiler.h"
#include "decompiler/headers.h"
#include "decompiler/round_trip.h"

namespace quorvel {

namespace {

FileResult Structure(const InputFile& input, const std::vector<std::string>& includeDirs) {
  CobRead read = CobFile::FromBytes(input.bytes);
  if (!read.file) return {Verdict::Failed, WithoutPath(read.refusal.Message(input.fullPath), input.fullPath), std::nullopt};
  // The mod's headers beside the file and in the -I folders give their names.
  const decompiler::StructuredText text =
      decompiler::DecompileWithHeaders(*read.file, decompiler::HeadersBeside(input.fullPath, includeDirs));
  size_t given = 0;
  for (const decompiler::ScriptReport& s : text.scripts) given += s.readable;
  FileResult result{Verdict::Clean,
                    std::to_string(given) + " of " + std::to_string(text.scripts.size()) +
                        " scripts written as statements",
                    decompiler::StructuredFileBytes(text)};
  if (!text.readable) {
    result.verdict = Verdict::Warned;
    result.status += "; the text says in comments what it leaves out";
  }
  return result;
}

}  // namespace

Mode StructuredMode(const std::vector<std::string>& includeDirs) {
  return CobToBosMode([includeDirs](const InputFile& input) { return Structure(input, includeDirs); });
}

}  // namespace quorvel
