/*
 * Turns a module into the bytes of a COB file and back. Both directions derive the place of each
 * table from the counts of code words, scripts and pieces: WriteCob to fill in the header before
 * the tables exist, ReadCob to refuse a file whose header gives other places.
 */
#include "compiler/cob_module.h"

namespace quorvel::compiler {

namespace {

// Lowest byte first on any host; unsigned, so that negative words shift cleanly: -2 becomes FE FF
// FF FF.
void Put(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller makes sure that four bytes exist at `offset`.
int32_t Get(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<uint8_t> WriteCob(const CobModule& m) {
  const int32_t scripts = static_cast<int32_t>(m.scriptNames.size());
  const int32_t pieces = static_cast<int32_t>(m.pieceNames.size());
  const int32_t codeLength = static_cast<int32_t>(m.code.size());
  // With 10 code words, 2 scripts and 3 pieces the tables start at 84, 92 and 100, and the names
  // at 112.
  const int32_t scriptCodeTable = 44 + 4 * codeLength;
  const int32_t scriptNameTable = scriptCodeTable + 4 * scripts;
  const int32_t pieceNameTable = scriptNameTable + 4 * scripts;
  const int32_t names = pieceNameTable + 4 * pieces;

  std::vector<uint8_t> out;
  size_t nameBytes = 0;
  for (const std::string& n : m.scriptNames) nameBytes += n.size() + 1;
  for (const std::string& n : m.pieceNames) nameBytes += n.size() + 1;
  out.reserve(static_cast<size_t>(names) + nameBytes);
  for (int32_t word : {4, scripts, pieces, codeLength, m.staticVarCount, 0, scriptCodeTable, scriptNameTable,
                       pieceNameTable, 44, names})
    Put(out, word);
  for (int32_t word : m.code) Put(out, word);
  // A script without a start gets 0, so that the table keeps its full length and the offsets after
  // it hold.
  for (int32_t k = 0; k < scripts; ++k) Put(out, k < static_cast<int32_t>(m.scriptStarts.size()) ? m.scriptStarts[k] : 0);
  // `at` runs ahead over names not yet written, so both loops must keep the order of the last one.
  // A six-letter name at 112 puts the next at 119.
  int32_t at = names;
  for (const std::string& n : m.scriptNames) {
    Put(out, at);
    at += static_cast<int32_t>(n.size()) + 1;
  }
  for (const std::string& n : m.pieceNames) {
    Put(out, at);
    at += static_cast<int32_t>(n.size()) + 1;
  }
  for (const std::vector<std::string>* list : {&m.scriptNames, &m.pieceNames}) {
    for (const std::string& n : *list) {
      out.insert(out.end(), n.begin(), n.end());
      out.push_back(0);
    }
  }
  return out;
}

std::optional<CobModule> ReadCob(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 44) return std::nullopt;
  // In 64 bits, four times a large count from the header cannot overflow.
  const int64_t size = static_cast<int64_t>(bytes.size());
  const int64_t scripts = Get(bytes, 4), pieces = Get(bytes, 8), codeLength = Get(bytes, 12);
  const int64_t scriptCodeTable = Get(bytes, 24), scriptNameTable = Get(bytes, 28);
  const int64_t pieceNameTable = Get(bytes, 32);
  if (scripts < 0 || pieces < 0 || codeLength < 0 || Get(bytes, 16) < 0) return std::nullopt;
  // Each table must start where the one before ends, so the one check against the size covers them
  // all, and the reads below stay inside the file.
  if (scriptCodeTable != 44 + 4 * codeLength || scriptNameTable != scriptCodeTable + 4 * scripts ||
      pieceNameTable != scriptNameTable + 4 * scripts || pieceNameTable + 4 * pieces > size)
    return std::nullopt;
  CobModule m;
  m.staticVarCount = Get(bytes, 16);
  m.code.reserve(static_cast<size_t>(codeLength));
  for (int64_t i = 0; i < codeLength; ++i) m.code.push_back(Get(bytes, static_cast<size_t>(44 + 4 * i)));
  // Fails unless the name starts inside the file and its zero byte comes before the end.
  auto nameAt = [&](int64_t tableEntry, std::string* name) {
    const int64_t at = Get(bytes, static_cast<size_t>(tableEntry));
    if (at < 0 || at >= size) return false;
    size_t end = static_cast<size_t>(at);
    while (end < bytes.size() && bytes[end] != 0) ++end;
    if (end == bytes.size()) return false;
    name->assign(bytes.begin() + at, bytes.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
  };
  for (int64_t k = 0; k < scripts; ++k) {
    m.scriptStarts.push_back(Get(bytes, static_cast<size_t>(scriptCodeTable + 4 * k)));
    std::string name;
    if (!nameAt(scriptNameTable + 4 * k, &name)) return std::nullopt;
    m.scriptNames.push_back(std::move(name));
  }
  for (int64_t k = 0; k < pieces; ++k) {
    std::string name;
    if (!nameAt(pieceNameTable + 4 * k, &name)) return std::nullopt;
    m.pieceNames.push_back(std::move(name));
  }
  return m;
}

}  // namespace quorvel::compiler
