/*
 * Turns the bytes of a COB file into a checked, indexed CobFile, or into a refusal with its
 * reason. FromBytes drives this: it pads the image, reads the header, indexes the RETURN words,
 * checks the tables with that index, and then fills the tables of names, script extents and branch
 * targets. The entry accessors read the image through the header's offsets on request and give 0
 * for an index out of range. LayOut goes the other way, from parts to bytes, and FromParts sends
 * those bytes through FromBytes, so that both routes meet the same checks.
 */
#include "cob/cob_file.h"

#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// Slot returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;

// Longer names do not occur in real files; the cap keeps a file whose name
// tables all point at one long run of bytes from filling the memory.
constexpr size_t kMaxNameLength = 1024;

// An offset before or past the image gives an empty name, and a name without a closing zero byte
// ends with the image, so a bad offset from a table costs no more than a wrong name.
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

// Stores the low byte first and grows the vector with zeros when the word does not fit yet: 258
// (0x102) becomes 02 01 00 00. The shifts work on the unsigned value, so a negative one keeps its
// bit pattern.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
  const uint32_t v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const std::string& Slot(const TextTable& table, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(table.size())) return kEmpty;
  return table[static_cast<size_t>(index)];
}

// Every message starts with the path and " is ", the head that WithoutPath cuts off for the
// command line; other wording here would leave the path in the status line.
std::string CobRefusal::Message(const std::string& path) const {
  switch (kind) {
    case Kind::Empty: return path + " is empty: there is nothing to translate";
    case Kind::TooLong:
      return path + " is too long for a COB file: more than " + Decimal(static_cast<int64_t>(limit)) + " bytes";
    case Kind::Tables: break;
  }
  return path + " is refused: " + reason;
}

CobRead CobFile::FromBytes(std::vector<uint8_t> bytes, size_t maxBytes) {
  CobRead read;
  if (bytes.empty()) {
    read.refusal = {CobRefusal::Kind::Empty, "", std::nullopt, maxBytes};
    return read;
  }
  // The word offsets of the file are 32-bit.
  maxBytes = std::min<size_t>(maxBytes, size_t{1} << 30);
  if (bytes.size() > maxBytes) {
    read.refusal = {CobRefusal::Kind::TooLong, "", std::nullopt, maxBytes};
    return read;
  }

  CobFile file;
  // The limit above is at most 2^30, so the length fits in 32 bits with room for the padding.
  file.fileLength_ = static_cast<int32_t>(bytes.size());
  file.image_ = std::move(bytes);
  // The four zero bytes let a word that starts at the file's last byte be read whole. fileLength_
  // keeps the real length, which the searches use as their end.
  file.image_.resize(static_cast<size_t>(file.fileLength_) + 4, 0);

  CobHeader& h = file.header_;
  // A file shorter than its header is not refused here: the missing words read as 0, and a script
  // count of 0 is then refused by CheckTables.
  h.Ident = file.Word(0);
  h.ScriptCount = file.Word(4);
  h.PieceCount = file.Word(8);
  h.CodeLength = file.Word(12);
  h.StaticVarCount = file.Word(16);
  h.Word5 = file.Word(20);
  h.ScriptCodeTableOffset = file.Word(24);
  h.ScriptNameTableOffset = file.Word(28);
  h.PieceNameTableOffset = file.Word(32);
  h.ScriptCodeOffset = file.Word(36);
  h.NameDataOffset = file.Word(40);
  if (h.HasSoundWords()) {
    h.SoundNameTableOffset = file.Word(44);
    h.SoundCount = file.Word(48);
  }

  // Must come before CheckTables, which finds the end of each script through this index.
  file.IndexReturnWords();
  const std::string problem = file.CheckTables();
  if (!problem.empty()) {
    // The header goes along with the refusal, so the caller can still see the counts and offsets
    // that were read.
    read.refusal = {CobRefusal::Kind::Tables, problem, h, maxBytes};
    return read;
  }
  // Runs after the check because it sizes its tables by the header's counts, which CheckTables has
  // by now held to the file's length in words.
  file.ReadTables();
  file.CollectBranchTargets();
  read.file = std::move(file);
  return read;
}

CobRead CobFile::FromParts(const CobParts& parts) { return FromBytes(LayOut(parts)); }

// The order is header, code, script code table, script name table, piece name table, sound name
// table, then the names. With two code words, one script and one piece, the tables start 8, 12 and
// 16 bytes after the code area's start, and the names at 20. Sounds are dropped unless the ident
// is 6.
std::vector<uint8_t> CobFile::LayOut(const CobParts& parts) {
  const bool sounds = parts.ident == 6;
  const int32_t codeStart = sounds ? kIdent6CodeAreaStart : CodeAreaStart;
  const auto scripts = static_cast<int32_t>(parts.scripts.size());
  const auto pieces = static_cast<int32_t>(parts.pieces.size());
  const int32_t soundCount = sounds ? static_cast<int32_t>(parts.sounds.size()) : 0;
  const int32_t codeTable = codeStart + 4 * static_cast<int32_t>(parts.code.size());
  const int32_t scriptNameTable = codeTable + 4 * scripts;
  const int32_t pieceNameTable = scriptNameTable + 4 * scripts;
  const int32_t soundNameTable = pieceNameTable + 4 * pieces;
  const int32_t names = soundNameTable + 4 * soundCount;

  std::vector<uint8_t> bytes(static_cast<size_t>(names), 0);
  const int32_t header[] = {parts.ident,
                            scripts,
                            pieces,
                            static_cast<int32_t>(parts.code.size()),
                            parts.staticVarCount,
                            parts.word5,
                            codeTable,
                            scriptNameTable,
                            pieceNameTable,
                            codeStart,
                            names,
                            soundNameTable,
                            soundCount};
  // Only as many header words are written as fit before the code area, so the code's start decides
  // how much of the list is used.
  for (size_t i = 0; i < static_cast<size_t>(codeStart / 4); ++i) PutWord(bytes, 4 * i, header[i]);
  for (size_t i = 0; i < parts.code.size(); ++i) PutWord(bytes, static_cast<size_t>(codeStart) + 4 * i, parts.code[i]);

  // Returns where the name begins, taken before the append. The vector may move as it grows, so
  // tables are filled by offset and never through a kept pointer.
  auto addName = [&bytes](const std::string& name) {
    const auto at = static_cast<int32_t>(bytes.size());
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    return at;
  };
  for (size_t k = 0; k < parts.scripts.size(); ++k) {
    // The code index counts words from the start of the code area, not bytes; ScriptExtent
    // multiplies it by four.
    PutWord(bytes, static_cast<size_t>(codeTable) + 4 * k, parts.scripts[k].codeIndex);
    PutWord(bytes, static_cast<size_t>(scriptNameTable) + 4 * k, addName(parts.scripts[k].name));
  }
  for (size_t k = 0; k < parts.pieces.size(); ++k)
    PutWord(bytes, static_cast<size_t>(pieceNameTable) + 4 * k, addName(parts.pieces[k]));
  for (size_t k = 0; k < static_cast<size_t>(soundCount); ++k)
    PutWord(bytes, static_cast<size_t>(soundNameTable) + 4 * k, addName(parts.sounds[k]));
  return bytes;
}

// Scripts and pieces are numbered from 1 and their table entries from 0, hence k - 1; the sound
// accessors number from 0.
int32_t CobFile::ScriptCodeEntry(int32_t k) const {
  if (k < 1 || k > ScriptCount()) return 0;
  return Word(static_cast<int64_t>(header_.ScriptCodeTableOffset) + 4 * static_cast<int64_t>(k - 1));
}

int32_t CobFile::ScriptNameOffset(int32_t k) const {
  if (k < 1 || k > ScriptCount()) return 0;
  return Word(static_cast<int64_t>(header_.ScriptNameTableOffset) + 4 * static_cast<int64_t>(k - 1));
}

int32_t CobFile::PieceNameOffset(int32_t k) const {
  if (k < 1 || k > PieceCount()) return 0;
  return Word(static_cast<int64_t>(header_.PieceNameTableOffset) + 4 * static_cast<int64_t>(k - 1));
}

int32_t CobFile::SoundNameOffset(int64_t k) const {
  if (k < 0 || k >= SoundCount()) return 0;
  return Word(static_cast<int64_t>(header_.SoundNameTableOffset) + 4 * k);
}

// The range is tested here as well because SoundNameOffset answers 0 for a bad index, and a name
// read at offset 0 would be made of header bytes.
std::string CobFile::SoundName(int64_t k) const {
  if (k < 0 || k >= SoundCount()) return std::string();
  return ReadName(image_, SoundNameOffset(k));
}

// Gives the same answer as stepping down from offset four bytes at a time, so only RETURN words
// with the same remainder by 4 count; -1 means none down to lowest.
int64_t CobFile::LastReturnAtOrBelow(int64_t offset, int64_t lowest) const {
  if (offset < lowest) return -1;
  // Offsets past the image read as 0, never as a RETURN word: start below them.
  const int64_t top = static_cast<int64_t>(image_.size()) - 4;
  // Steps down by whole words to keep the remainder: with top at 104, offset 111 becomes 103, and
  // both leave 3.
  if (offset > top) offset -= ((offset - top + 3) / 4) * 4;
  if (offset < lowest) return -1;
  const std::vector<int32_t>& list = returnOffsets_[static_cast<size_t>(((offset % 4) + 4) % 4)];
  // The list must be ascending, as IndexReturnWords fills it. The entry before the first greater
  // one is the nearest: for 64 and 80, offset 76 finds 64.
  auto it = std::upper_bound(list.begin(), list.end(), offset);
  if (it == list.begin()) return -1;
  --it;
  return *it >= lowest ? *it : -1;
}

// Looks at every byte position, not only multiples of four, since a script's bound can come
// straight from the header and have any remainder. Each hit goes to the list for its remainder.
void CobFile::IndexReturnWords() {
  // Past the file every byte is 0, and a RETURN word ends in 0x10: only words
  // that lie wholly inside the file can be one.
  static constexpr uint8_t kReturnBytes[4] = {0x00, 0x50, 0x06, 0x10};
  const uint8_t* b = image_.data();
  const auto length = static_cast<size_t>(fileLength_);
  size_t start = 0;
#ifdef __SSE2__
  // Sixteen positions at a time: each byte of the word compared at its
  // distance, the four masks joined.
  auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)); };
  auto equal = [&](size_t at, int k) {
    return _mm_cmpeq_epi8(load(at + static_cast<size_t>(k)), _mm_set1_epi8(static_cast<char>(kReturnBytes[k])));
  };
  // The last of the sixteen positions needs three bytes after it, so a round reads 19 bytes.
  for (; start + 19 <= length; start += 16) {
    const __m128i hits =
        _mm_and_si128(_mm_and_si128(equal(start, 0), equal(start, 1)), _mm_and_si128(equal(start, 2), equal(start, 3)));
    // Takes the lowest set bit first and then clears it, which keeps the offsets ascending.
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
      const size_t offset = start + static_cast<size_t>(__builtin_ctz(mask));
      returnOffsets_[offset % 4].push_back(static_cast<int32_t>(offset));
    }
  }
#endif
  // Goes on where the wide loop stopped, so no position is counted twice; without SSE2 it covers
  // the whole file.
  for (size_t from = start; from + 4 <= length;) {
    const void* found = ::memmem(b + from, length - from, kReturnBytes, 4);
    if (found == nullptr) break;
    const auto offset = static_cast<size_t>(static_cast<const uint8_t*>(found) - b);
    returnOffsets_[offset % 4].push_back(static_cast<int32_t>(offset));
    from = offset + 1;
  }
}

namespace {

// Start and end of script k (1-based); end is -1 when no RETURN word lies
// below the script's bound down to the start of the code area.
void ScriptExtent(const CobFile& file, int32_t k, int32_t* start, int64_t* end) {
  const CobHeader& h = file.Header();
  const int32_t codeStart = file.CodeStart();
  *start = Wrap32(codeStart + 4 * static_cast<int64_t>(file.ScriptCodeEntry(k)));
  // A script is bounded by the start of the next one in the table, the last by the script code
  // table. If the next entry is 10, the search starts at word 9 of the code area. Nothing here
  // compares end with start, so entries that do not ascend can put end below start.
  const int32_t bound = k == h.ScriptCount ? h.ScriptCodeTableOffset
                                           : Wrap32(codeStart + 4 * static_cast<int64_t>(file.ScriptCodeEntry(k + 1)));
  *end = file.LastReturnAtOrBelow(static_cast<int64_t>(bound) - 4, codeStart);
}

}  // namespace

// Returns an empty text when the tables can be used. The counts are tested before the loop, which
// would otherwise run as often as a false header says.
std::string CobFile::CheckTables() const {
  const CobHeader& h = header_;
  const int32_t words = fileLength_ / 4;
  if (h.ScriptCount < 1) return "the header counts " + Decimal(h.ScriptCount) + " scripts; a COB file has at least one";
  const struct {
    int32_t count;
    const char* what;
  } counts[] = {{h.ScriptCount, "scripts"}, {h.PieceCount, "pieces"}, {h.StaticVarCount, "static variables"}};
  for (const auto& c : counts)
    if (c.count > words)
      return "the header counts " + Decimal(c.count) + " " + c.what + ", more than the file's " + Decimal(words) +
             (words == 1 ? " word can hold" : " words can hold");
  for (int32_t k = 1; k <= h.ScriptCount; ++k) {
    int32_t start = 0;
    int64_t end = 0;
    ScriptExtent(*this, k, &start, &end);
    if (end < 0) return "script " + Decimal(k) + " has no RETURN word below its end";
  }
  return "";
}

void CobFile::ReadTables() {
  const int32_t scripts = CountOrZero(header_.ScriptCount);
  const int32_t pieces = PieceCount();
  const int32_t statics = StaticVarCount();

  // Slot 0 stays empty because scripts count from 1, hence the extra slot; static variables count
  // from 0 and need none.
  scriptNames_.assign(static_cast<size_t>(std::max(kScriptSlots, scripts + 1)), std::string());
  for (int32_t k = 1; k <= scripts; ++k) scriptNames_[static_cast<size_t>(k)] = ReadName(image_, ScriptNameOffset(k));

  pieceNames_.assign(static_cast<size_t>(std::max(kPieceSlots, pieces + 1)), std::string());
  for (int32_t k = 1; k <= pieces; ++k) pieceNames_[static_cast<size_t>(k)] = ReadName(image_, PieceNameOffset(k));

  scriptStart_.assign(static_cast<size_t>(std::max(kScriptSlots, scripts + 1)), 0);
  scriptEnd_.assign(scriptStart_.size(), 0);
  for (int32_t k = 1; k <= scripts; ++k) {
    int32_t start = 0;
    int64_t end = 0;
    ScriptExtent(*this, k, &start, &end);
    // CheckTables has refused files where no RETURN word was found.
    scriptStart_[static_cast<size_t>(k)] = start;
    // An end that was found is never below the code area's start, so the maximum changes nothing
    // but a -1.
    scriptEnd_[static_cast<size_t>(k)] = static_cast<int32_t>(std::max<int64_t>(end, CodeStart()));
  }

  staticVarNames_.assign(static_cast<size_t>(std::max(kStaticVarSlots, statics)), std::string());
  for (int32_t k = 0; k < statics; ++k)
    staticVarNames_[static_cast<size_t>(k)] = "Var_Static" + Hex(static_cast<uint32_t>(k), 2);
}

void CobFile::CollectBranchTargets() {
  std::vector<int32_t>& targets = branchTargets_;
  size_t count = 0;
  // The image holds four zero bytes past the file, so every word the loop
  // reads lies in it: read straight from its bytes, as Word reads them.
  const uint8_t* bytes = image_.data();
  const auto word = [bytes](int64_t offset) { return LittleEndianWord(bytes + offset); };
  for (int64_t offset = CodeStart(); offset < fileLength_; offset += 4) {
    if (word(offset) != OP_JUMP_IF_FALSE) continue;
    offset += 4;  // the target word is never tested itself
    // Read through Word, not the shortcut: after a jump in the file's last word this offset is at
    // or past the file's end, where the target reads as 0.
    targets.push_back(Word(offset));
    // One exchange keeps the last entry the greatest so far.
    if (count > 0 && targets[count - 1] > targets[count]) std::swap(targets[count - 1], targets[count]);
    // Targets 90, 60, 30 stand here as 60, 30, 90, and the sort below orders the first two. With
    // two targets the exchange alone is enough.
    ++count;
  }
  // Ascending order of all entries but the last, which is already the
  // greatest. Repeated exchange passes give exactly this order (equal targets
  // cannot be told apart), but take quadratic time on a file full of
  // descending targets; the library sort does not.
  if (count >= 3) std::sort(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(count - 1));
}

}  // namespace quorvel
