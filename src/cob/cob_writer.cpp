#include "cob/cob_writer.h"

#include <algorithm>

namespace quorvel {

namespace {

// The name at an offset, up to its zero byte or the end of the file. Unlike
// the translation's names, it is not cut short: writing it back must give
// every byte.
std::string NameAt(const CobFile& file, int64_t offset) {
  const std::span<const uint8_t> bytes = file.Bytes();
  std::string name;
  if (offset < 0) return name;
  for (int64_t i = offset; i < static_cast<int64_t>(bytes.size()) && bytes[static_cast<size_t>(i)] != 0; ++i)
    name.push_back(static_cast<char>(bytes[static_cast<size_t>(i)]));
  return name;
}

}  // namespace

CobParts PartsOf(const CobFile& file) {
  const CobHeader& h = file.Header();
  CobParts parts;
  parts.ident = h.HasSoundWords() ? 6 : 4;
  parts.word5 = h.Word5;
  parts.staticVarCount = h.StaticVarCount;
  // A code length that reaches past the file is no real layout; only the
  // words that lie in the file are taken, so that no header makes this
  // take more memory than the file has.
  const int64_t words = file.LoadedCodeWords();
  parts.code.reserve(static_cast<size_t>(words));
  for (int64_t i = 0; i < words; ++i) parts.code.push_back(file.CodeWord(i));
  for (int32_t k = 1; k <= file.ScriptCount(); ++k)
    parts.scripts.push_back({NameAt(file, file.ScriptNameOffset(k)), file.ScriptCodeEntry(k)});
  for (int32_t k = 1; k <= file.PieceCount(); ++k) parts.pieces.push_back(NameAt(file, file.PieceNameOffset(k)));
  if (h.HasSoundWords()) {
    for (int32_t k = 0; k < h.SoundCount; ++k)
      parts.sounds.push_back(NameAt(file, file.Word(static_cast<int64_t>(h.SoundNameTableOffset) + 4 * k)));
  }
  return parts;
}

std::vector<uint8_t> WriteCob(const CobFile& file) { return CobFile::LayOut(PartsOf(file)); }

}  // namespace quorvel
