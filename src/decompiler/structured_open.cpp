#include "decompiler/structured_open.h"

#include <algorithm>
#include <utility>

namespace quorvel::decompiler {

size_t StructuredResult::WrittenAsStatements() const {
  return static_cast<size_t>(
      std::count_if(text.scripts.begin(), text.scripts.end(), [](const ScriptReport& s) { return s.readable; }));
}

std::string StructuredResult::WrittenLine() const {
  std::string line = std::to_string(WrittenAsStatements()) + " of " + std::to_string(text.scripts.size()) +
                     " scripts written as statements";
  if (roundTrip) line += "; " + RoundTripLine();
  if (!text.readable) line += "; the text says in comments what it leaves out";
  return line;
}

StructuredResult OpenStructured(const CobFile& file, const StructuredOptions& options) {
  StructuredResult result;
  result.text = Decompile(file, options.headers);
  if (options.roundTrip || !options.headers.empty()) {
    result.roundTrip = VerifyRoundTrip(file, result.text, options.headers);
    if (!options.headers.empty() && !result.roundTrip->Complete()) {
      StructuredText plain = Decompile(file);
      RoundTrip back = VerifyRoundTrip(file, plain);
      if (back.Matching() > result.roundTrip->Matching()) {
        result.text = std::move(plain);
        result.roundTrip = std::move(back);
      }
    }
    if (options.roundTrip) result.summary = RoundTripSummary(*result.roundTrip);
    else result.roundTrip.reset();
  }
  return result;
}

StructuredRead ReadForStructured(std::vector<uint8_t> bytes, const std::string& path) {
  StructuredRead read;
  CobRead cob = CobFile::FromBytes(std::move(bytes), kLongCobBytes);
  if (cob.file) read.file = std::move(cob.file);
  else read.refusal = cob.refusal.Message(path);
  return read;
}

}  // namespace quorvel::decompiler
