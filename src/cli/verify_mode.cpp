// --verify: each COB file given back as structured text, compiled by the
// project's compiler, and the compiled code compared with the file's, script
// by script. A file counts as done only when every script comes back.
#include <atomic>
#include <memory>

#include "cli/modes.h"
#include "decompiler/structured_open.h"

namespace quorvel {

namespace {

// Counted from the worker threads of a batch.
struct Totals {
  std::atomic<size_t> files{0}, scripts{0}, same{0}, between{0};
};

FileResult Verify(const InputFile& input, const decompiler::StructuredOptions& options,
                  decompiler::HeadersByFolder& headers, Totals& totals) {
  decompiler::StructuredRead read = decompiler::ReadForStructured(input.bytes, input.fullPath);
  if (!read.file) return {Verdict::Failed, RefusedStatus(read.refusal, input), std::nullopt};
  // The text as --structured writes it, with the headers it was made with.
  const auto beside = headers.Beside(input.fullPath);
  const decompiler::StructuredResult result = decompiler::OpenStructured(*read.file, options, *beside);
  const decompiler::RoundTrip& r = *result.roundTrip;
  ++totals.files;
  totals.scripts += r.scripts.size();
  totals.same += r.Matching();
  totals.between += static_cast<size_t>(r.wordsBetweenScripts);
  return {r.Complete() ? Verdict::Clean : Verdict::Failed, result.summary, std::nullopt};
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

Mode VerifyMode(const decompiler::StructuredOptions& options, const std::vector<std::string>& includeDirs) {
  auto totals = std::make_shared<Totals>();
  auto headers = std::make_shared<decompiler::HeadersByFolder>(includeDirs);
  Mode mode = CobToBosMode(
      [totals, options, headers](const InputFile& input) { return Verify(input, options, *headers, *totals); });
  mode.doneWord = "verified";
  mode.inputLimit = kLongCobBytes + 1;
  mode.closingLine = [totals] { return Closing(*totals); };
  return mode;
}

}  // namespace quorvel
