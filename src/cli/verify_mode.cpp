// --verify: each COB file given back as structured text, compiled by the
// project's compiler, and the compiled code compared with the file's, script
// by script. A file counts as done only when every script comes back.
#include <atomic>
#include <memory>

#include "cli/modes.h"
#include "cob/cob_file.h"
#include "decompiler/decompiler.h"
#include "decompiler/headers.h"
#include "decompiler/round_trip.h"

namespace quorvel {

namespace {

// Counted from the worker threads of a batch.
struct Totals {
  std::atomic<size_t> files{0}, scripts{0}, same{0}, between{0};
};

FileResult Verify(const InputFile& input, const std::vector<std::string>& includeDirs, Totals& totals) {
  CobRead read = CobFile::FromBytes(input.bytes);
  if (!read.file) return {Verdict::Failed, WithoutPath(read.refusal.Message(input.fullPath), input.fullPath), std::nullopt};
  // The text as --structured writes it, with the headers it was made with.
  const decompiler::ModHeaders headers = decompiler::HeadersBeside(input.fullPath, includeDirs);
  const decompiler::StructuredText text = decompiler::Decompile(*read.file, headers);
  const decompiler::RoundTrip r = decompiler::VerifyRoundTrip(*read.file, text, headers);
  ++totals.files;
  totals.scripts += r.scripts.size();
  totals.same += r.Matching();
  totals.between += static_cast<size_t>(r.wordsBetweenScripts);
  return {r.Complete() ? Verdict::Clean : Verdict::Failed, decompiler::RoundTripSummary(r), std::nullopt};
}

std::string Closing(const Totals& t) {
  std::string line = "quorvel-cli: " + std::to_string(t.same) + " of " + std::to_string(t.scripts) +
                     " scripts round-trip, in " + std::to_string(t.files) + (t.files == 1 ? " file" : " files");
  if (t.between > 0)
    line += "; " + std::to_string(t.between) +
            (t.between == 1 ? " word between scripts belongs" : " words between scripts belong") + " to no script";
  return line;
}

}  // namespace

Mode VerifyMode(const std::vector<std::string>& includeDirs) {
  auto totals = std::make_shared<Totals>();
  Mode mode = CobToBosMode([totals, includeDirs](const InputFile& input) { return Verify(input, includeDirs, *totals); });
  mode.doneWord = "verified";
  mode.closingLine = [totals] { return Closing(*totals); };
  return mode;
}

}  // namespace quorvel
