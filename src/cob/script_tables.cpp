// Script names, piece names, static-variable names and script extents.
#include <string.h>

#include <algorithm>

#include "cob/translator.h"

namespace quorvel {

namespace {

// Longer names do not occur in real files; the cap keeps a file whose name
// tables all point at one long run of bytes from filling the memory.
constexpr size_t kMaxNameLength = 1024;

std::string ReadName(const CobImage& image, int64_t offset) {
  std::string name;
  if (offset < 0) return name;
  for (int64_t i = offset; i < static_cast<int64_t>(image.size()) && name.size() < kMaxNameLength; ++i) {
    const uint8_t c = image[static_cast<size_t>(i)];
    if (c == 0) break;
    name.push_back(static_cast<char>(c));
  }
  return name;
}

int32_t CountOrZero(int32_t count) { return count > 0 ? count : 0; }

}  // namespace

int64_t TranslatorState::LastReturnAtOrBelow(int64_t offset, int64_t lowest) const {
  if (offset < lowest) return -1;
  // Offsets past the image read as 0, never as a RETURN word: start below them.
  const int64_t top = static_cast<int64_t>(Image.size()) - 4;
  if (offset > top) offset -= ((offset - top + 3) / 4) * 4;
  if (offset < lowest) return -1;
  const std::vector<int32_t>& list = ReturnOffsets[static_cast<size_t>(((offset % 4) + 4) % 4)];
  auto it = std::upper_bound(list.begin(), list.end(), offset);
  if (it == list.begin()) return -1;
  --it;
  return *it >= lowest ? *it : -1;
}

void TranslatorState::IndexReturnWords(int32_t fileLength) {
  for (auto& list : ReturnOffsets) list.clear();
  // Past the file every byte is 0, and a RETURN word ends in 0x10: only words
  // that lie wholly inside the file can be one.
  static constexpr uint8_t kReturnBytes[4] = {0x00, 0x50, 0x06, 0x10};
  const uint8_t* b = Image.data();
  const size_t length = fileLength > 0 ? static_cast<size_t>(fileLength) : 0;
  for (size_t from = 0; from + 4 <= length;) {
    const void* found = ::memmem(b + from, length - from, kReturnBytes, 4);
    if (found == nullptr) break;
    const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(found) - b);
    ReturnOffsets[offset % 4].push_back(static_cast<int32_t>(offset));
    from = offset + 1;
  }
}

// Start and end of script k (1-based); end is -1 when no RETURN word lies
// below the script's bound down to the start of the code area.
static void ScriptExtent(const TranslatorState& s, int32_t k, int32_t* start, int64_t* end) {
  const CobHeader& h = s.Header;
  const int64_t entry = static_cast<int64_t>(h.ScriptCodeTableOffset) + 4 * static_cast<int64_t>(k - 1);
  *start = Wrap32(s.CodeStart + 4 * static_cast<int64_t>(WordAt(s.Image, entry)));
  const int32_t bound = k == h.ScriptCount
                            ? h.ScriptCodeTableOffset
                            : Wrap32(s.CodeStart + 4 * static_cast<int64_t>(WordAt(s.Image, entry + 4)));
  *end = s.LastReturnAtOrBelow(static_cast<int64_t>(bound) - 4, s.CodeStart);
}

std::string Translator::CheckScriptTables(int32_t fileLength) const {
  const CobHeader& h = state_.Header;
  const int32_t words = fileLength / 4;
  if (h.ScriptCount < 1)
    return "the header counts " + Decimal(h.ScriptCount) + " scripts; a COB file has at least one";
  const struct {
    int32_t count;
    const char* what;
  } counts[] = {{h.ScriptCount, "scripts"}, {h.PieceCount, "pieces"}, {h.StaticVarCount, "static variables"}};
  for (const auto& c : counts)
    if (c.count > words)
      return "the header counts " + Decimal(c.count) + " " + c.what + ", more than the file's " + Decimal(words) +
             " words can hold";
  for (int32_t k = 1; k <= h.ScriptCount; ++k) {
    int32_t start = 0;
    int64_t end = 0;
    ScriptExtent(state_, k, &start, &end);
    if (end < 0) return "script " + Decimal(k) + " has no RETURN word below its end";
  }
  return "";
}

void Translator::ReadScriptTables() {
  TranslatorState& s = state_;
  const CobHeader& h = s.Header;
  const int32_t scripts = CountOrZero(h.ScriptCount);
  const int32_t pieces = CountOrZero(h.PieceCount);
  const int32_t statics = CountOrZero(h.StaticVarCount);

  // 1. Script names.
  display_.ClearList(HiddenList::Lscript);
  s.ScriptNames.assign(static_cast<size_t>(std::max(kScriptSlots, scripts + 1)), std::string());
  for (int32_t k = 1; k <= scripts; ++k) {
    const int64_t at = static_cast<int64_t>(h.ScriptNameTableOffset) + 4 * static_cast<int64_t>(k - 1);
    const std::string name = ReadName(s.Image, Word(at));
    display_.AppendToList(HiddenList::Lscript, name);
    s.ScriptNames[static_cast<size_t>(k)] = name;
  }

  // 2. Piece names; slot 0 stays empty.
  display_.ClearList(HiddenList::Lpieces);
  s.PieceNames.assign(static_cast<size_t>(std::max(kPieceSlots, pieces + 1)), std::string());
  for (int32_t k = 1; k <= pieces; ++k) {
    const int64_t at = static_cast<int64_t>(h.PieceNameTableOffset) + 4 * static_cast<int64_t>(k - 1);
    const std::string name = ReadName(s.Image, Word(at));
    display_.AppendToList(HiddenList::Lpieces, name);
    s.PieceNames[static_cast<size_t>(k)] = name;
  }

  // 3. Extents: from the script's first word to the last RETURN word below the
  // next script's start (below the script code table for the last script).
  display_.ClearList(HiddenList::Pscript);
  s.ScriptStart.assign(static_cast<size_t>(std::max(kScriptSlots, scripts + 1)), 0);
  s.ScriptEnd.assign(s.ScriptStart.size(), 0);
  for (int32_t k = 1; k <= scripts; ++k) {
    int32_t start = 0;
    int64_t end = 0;
    ScriptExtent(s, k, &start, &end);
    // CheckScriptTables has refused files where no RETURN word was found.
    const int32_t endOffset = static_cast<int32_t>(std::max<int64_t>(end, s.CodeStart));
    s.ScriptStart[static_cast<size_t>(k)] = start;
    s.ScriptEnd[static_cast<size_t>(k)] = endOffset;
    display_.AppendToList(HiddenList::Pscript, Hex(static_cast<uint32_t>(start), 8) + " => " +
                                                    Hex(static_cast<uint32_t>(endOffset), 8));
  }

  // 4. Static variables have no names in the file.
  s.StaticVarNames.assign(static_cast<size_t>(std::max(kStaticVarSlots, statics)), std::string());
  for (int32_t k = 0; k < statics; ++k)
    s.StaticVarNames[static_cast<size_t>(k)] = "Var_Static" + Hex(static_cast<uint32_t>(k), 2);
}

}  // namespace quorvel
