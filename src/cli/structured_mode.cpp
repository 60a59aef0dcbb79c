// --structured: each COB file read as a file value and given back as BOS
// text with blocks and expressions, which a compiler turns back into the
// file's code.
#include "cli/modes.h"
#include "cob/cob_file.h"
#include "decompiler/decompiler.h"

namespace quorvel {

namespace {

FileResult Structure(const InputFile& input) {
  CobRead read = CobFile::FromBytes(input.bytes);
  if (!read.file) return {Verdict::Failed, WithoutPath(read.refusal.Message(input.fullPath), input.fullPath), std::nullopt};
  const decompiler::StructuredText text = decompiler::Decompile(*read.file);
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

Mode StructuredMode() { return CobToBosMode(Structure); }

}  // namespace quorvel
