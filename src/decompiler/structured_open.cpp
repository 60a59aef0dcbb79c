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
  return OpenStructured(file, options, options.headers);
}

StructuredResult OpenStructured(const CobFile& file, const StructuredOptions& options, const ModHeaders& modHeaders) {
  StructuredResult result;
  Conventions conventions;
  if (options.dialect) {
    conventions.dialect = *options.dialect;
    conventions.ownRounding = true;
  }
  result.text = Decompile(file, conventions, modHeaders);
  // The headers' names are checked even when no round trip is asked for.
  if (!options.roundTrip && modHeaders.empty()) return result;
  static const ModHeaders kNoHeaders;
  const ModHeaders* headers = &modHeaders;
  RoundTrip best = VerifyRoundTrip(file, result.text, *headers);
  // A name of the mod's headers that keeps a script from compiling back:
  // the text without them, when that gives more back.
  if (!modHeaders.empty() && !best.Complete()) {
    StructuredText plain = Decompile(file, conventions);
    RoundTrip back = VerifyRoundTrip(file, plain);
    if (back.Matching() > best.Matching()) {
      result.text = std::move(plain);
      best = std::move(back);
      headers = &kNoHeaders;
    }
  }
  if (!options.roundTrip) return result;
  if (options.dialect && *options.dialect != compiler::Dialect{})
    best.dialect = compiler::FormatDialect(*options.dialect);
  // Without settings of the user's, the presets of the same units that a
  // file may have been compiled in; the text then says which in its pragma.
  for (const compiler::NamedDialect& named : compiler::KnownDialects()) {
    if (options.dialect || best.Complete()) break;
    if (named.dialect == compiler::Dialect{} || named.dialect.linearScale != compiler::kLinearScale ||
        named.dialect.angularScale != compiler::kAngularScale || named.dialect.angularDivisor != 1)
      continue;
    StructuredText text = Decompile(file, Conventions{named.dialect, false}, *headers);
    RoundTrip r = VerifyRoundTrip(file, text, *headers);
    if (r.compileError.empty() && (!best.compileError.empty() || r.Matching() > best.Matching())) {
      r.dialect = std::string(named.name);
      best = std::move(r);
      result.text = std::move(text);
    }
  }
  result.roundTrip = std::move(best);
  result.summary = RoundTripSummary(*result.roundTrip);
  return result;
}

StructuredRead ReadForStructured(std::vector<uint8_t> bytes, const std::string& path) {
  StructuredRead read;
  CobRead cob = CobFile::FromBytes(std::move(bytes), kLongCobBytes);
  if (cob.file)
    read.file = std::move(cob.file);
  else
    read.refusal = cob.refusal.Message(path);
  return read;
}

}  // namespace quorvel::decompiler
