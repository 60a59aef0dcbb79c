/*
 * Turns listing text into code words, and those words into the bytes of a whole COB file. Assemble
 * reads the listing; PartsOf and LayoutOf each run it on a plan, one for the contents and the
 * other for the table positions. BuildCob hands the parts to CobFile::LayOut and writes the plan's
 * replacement words over the result, so a deliberately inconsistent header does not disturb the
 * layout itself. Ident6Layout and Ident4Layout need no plan and work on finished bytes, where
 * header offsets, name tables and the inserted or removed words must change in a set order.
 */
#include "support/cob_assembler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

#include "cob/words.h"

namespace quorvel::test {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads into 64 bits and keeps the low 32, so 0xFFFFFFFF and -1 give the same word. What even 64
// bits cannot hold is reported as not a number.
int32_t ParseNumber(const std::string& text, int line) {
  try {
    size_t used = 0;
    long long v;
    // The prefix is cut off before the parse and counted back into `used`. A bare "0x" is too
    // short for this branch: the decimal parse reads just its "0" and the length check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
      v = std::stoll(text.substr(2), &used, 16), used += 2;
    else if (text.size() > 3 && text[0] == '-' && text[1] == '0' && (text[2] == 'x' || text[2] == 'X'))
      v = -std::stoll(text.substr(3), &used, 16), used += 3;
    else
      v = std::stoll(text, &used, 10);
    // stoll stops quietly at the first character it cannot use: "12ab" gives 12 with `used` at 2
    // of 4. The throw lands in the catch below, which adds the line number.
    if (used != text.size()) throw std::invalid_argument(text);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  } catch (const std::exception&) {
    throw std::runtime_error("listing line " + std::to_string(line) + ": not a number: " + text);
  }
}

// An operand that names a label, kept until the listing has been read; `line` serves the error
// message.
struct Fixup {
  size_t index;
  std::string label;
  int line;
};

}  // namespace

AssembledCode Assemble(std::string_view listing) {
  AssembledCode out;
  // One set of names for the whole listing, not one per script. If a label is defined twice, the
  // later place wins, for references above it too.
  std::map<std::string, int32_t> labels;
  std::vector<Fixup> fixups;
  std::istringstream in{std::string(listing)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    for (const char* mark : {"#", "//"}) {
      const size_t at = raw.find(mark);
      if (at != std::string::npos) raw.erase(at);
    }
    std::istringstream words(raw);
    std::vector<std::string> tok;
    for (std::string w; words >> w;) tok.push_back(w);
    if (tok.empty()) continue;

    // The key keeps its '@' and loses the ':', so it matches the operand's spelling. A label needs
    // a line of its own, as the rest of its line is not read.
    if (tok[0].front() == '@' && tok[0].back() == ':') {
      labels[tok[0].substr(0, tok[0].size() - 1)] = static_cast<int32_t>(out.words.size());
      continue;
    }
    if (tok[0] == "script") {
      if (tok.size() != 2) throw std::runtime_error("listing line " + std::to_string(lineNo) + ": script NAME");
      out.scriptNames.push_back(tok[1]);
      out.scriptStarts.push_back(static_cast<int32_t>(out.words.size()));
      continue;
    }

    const std::string op = Upper(tok[0]);
    int32_t opcode = 0;
    if (op == "WORD") {
      // raw words only
    } else if (op == "PUSH_CONST") {
      opcode = OP_PUSH_CONSTANT;
    } else if (op == "PUSH_LOCAL") {
      opcode = OP_PUSH_LOCAL;
    } else if (op == "PUSH_STATIC") {
      opcode = OP_PUSH_STATIC;
    } else {
      // `op` is in upper case by now, so the table's mnemonics must be too for a match.
      const OpcodeFacts* found = nullptr;
      for (const OpcodeFacts& facts : Opcodes())
        if (op == facts.mnemonic) found = &facts;
      if (found == nullptr) throw std::runtime_error("listing line " + std::to_string(lineNo) + ": unknown " + tok[0]);
      opcode = found->value;
    }
    if (op != "WORD") out.words.push_back(opcode);
    // The number of operands is not compared with what the opcode takes; each one given becomes a
    // word.
    for (size_t i = 1; i < tok.size(); ++i) {
      if (tok[i].front() == '@') {
        // The 0 holds the operand's place, so the indices of later words and labels are already
        // final.
        fixups.push_back({out.words.size(), tok[i], lineNo});
        out.words.push_back(0);
      } else {
        out.words.push_back(ParseNumber(tok[i], lineNo));
      }
    }
  }
  // Done after the last line so that jumps forward resolve. For JUMP @end, RETURN, @end:, RETURN
  // the words are JUMP at 0, the operand at 1 and RETURN at 2, so word 1 becomes 3, an index from
  // the start of the code area and not a distance.
  for (const Fixup& f : fixups) {
    auto it = labels.find(f.label);
    if (it == labels.end())
      throw std::runtime_error("listing line " + std::to_string(f.line) + ": no label " + f.label);
    out.words[f.index] = it->second;
  }
  return out;
}

// Low byte first: 0x00202920 is stored as 20 29 20 00. A write past the end grows the file and
// fills the gap with zeros.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Unlike PutWord it does not grow the file: at() throws std::out_of_range when the word is not
// wholly inside.
int32_t GetWord(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

// Adds no zero byte after the data; a name that needs one must bring it along.
void PutBytes(std::vector<uint8_t>& bytes, size_t offset, std::string_view data) {
  if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), 0);
  for (size_t i = 0; i < data.size(); ++i) bytes[offset + i] = static_cast<uint8_t>(data[i]);
}

// Each script takes three words, so script k starts at code index 3 * (k - 1).
std::string ScriptsListing(int count, const std::string& prefix) {
  std::string listing;
  for (int k = 1; k <= count; ++k) listing += "script " + prefix + std::to_string(k) + "\n  push_const 0\n  RETURN\n";
  return listing;
}

std::string FillerWords(int count) {
  std::string listing;
  for (int i = 0; i < count; ++i) listing += "  word 0\n";
  return listing;
}

// Computed from the plan without building the file, so it must keep the table order and sizes of
// CobFile::LayOut; replaced header words do not count. With ident 4, 3 code words, 1 script and 2
// pieces, the tables start at 56, 60 and 64, and the names at 72.
CobLayout LayoutOf(const CobPlan& plan) {
  const AssembledCode code = Assemble(plan.listing);
  const bool ident6 = plan.layout == Layout::Ident6;
  CobLayout l{};
  l.codeStart = ident6 ? 52 : 44;
  l.codeLength = static_cast<int32_t>(code.words.size());
  l.scriptCodeTable = l.codeStart + 4 * l.codeLength;
  l.scriptNameTable = l.scriptCodeTable + 4 * static_cast<int32_t>(code.scriptNames.size());
  l.pieceNameTable = l.scriptNameTable + 4 * static_cast<int32_t>(code.scriptNames.size());
  l.soundNameTable = l.pieceNameTable + 4 * static_cast<int32_t>(plan.pieces.size());
  l.names = l.soundNameTable + (ident6 ? 4 * static_cast<int32_t>(plan.sounds.size()) : 0);
  return l;
}

CobParts PartsOf(const CobPlan& plan) {
  const AssembledCode code = Assemble(plan.listing);
  CobParts parts;
  parts.ident = plan.layout == Layout::Ident6 ? 6 : 4;
  parts.code = code.words;
  for (size_t k = 0; k < code.scriptNames.size(); ++k)
    parts.scripts.push_back({code.scriptNames[k], code.scriptStarts[k]});
  parts.pieces = plan.pieces;
  parts.staticVarCount = plan.staticVarCount;
  parts.sounds = plan.sounds;
  return parts;
}

std::vector<uint8_t> BuildCob(const CobPlan& plan) {
  const CobParts parts = PartsOf(plan);
  std::vector<uint8_t> bytes = CobFile::LayOut(parts);
  // Where the layout put the script code table, before a test moves it.
  const auto scriptCodeTable = static_cast<size_t>(GetWord(bytes, header::kScriptCodeTable));

  // The header words a test replaces.
  const std::pair<size_t, const std::optional<int32_t>*> overrides[] = {
      {header::kIdent, &plan.ident},
      {header::kScriptCount, &plan.scriptCount},
      {header::kPieceCount, &plan.pieceCount},
      {header::kCodeLength, &plan.codeLength},
      {header::kStaticVarCount, &plan.staticVars},
      {header::kWord5, &plan.word5},
      {header::kScriptCodeTable, &plan.scriptCodeTableOffset},
      {header::kScriptNameTable, &plan.scriptNameTableOffset},
      {header::kPieceNameTable, &plan.pieceNameTableOffset},
      {header::kScriptCode, &plan.scriptCodeOffset},
      {header::kNameData, &plan.nameDataOffset},
  };
  // Tests whether a value was given, not what it is, so a replacement of 0 is written too.
  for (const auto& [offset, value] : overrides)
    if (*value) PutWord(bytes, offset, **value);
  // In the ident-4 layout these two words would fall on bytes 44 and 48, the start of the code
  // area.
  if (plan.layout == Layout::Ident6) {
    if (plan.soundNameTableOffset) PutWord(bytes, header::kSoundNameTable, *plan.soundNameTableOffset);
    if (plan.soundCount) PutWord(bytes, header::kSoundCount, *plan.soundCount);
  }
  // A replaced script code table: entries it does not give are 0.
  if (plan.scriptCodeTable) {
    // Bounded by the scripts in the file, so surplus entries are dropped and do not run into the
    // table behind.
    for (size_t k = 0; k < parts.scripts.size(); ++k)
      PutWord(bytes, scriptCodeTable + 4 * k, k < plan.scriptCodeTable->size() ? (*plan.scriptCodeTable)[k] : 0);
  }
  return bytes;
}

namespace {

// Adds `shift` to the `count` name offsets of the table at byte `table`;
// entries past the end of the file are left alone.
void ShiftTable(std::vector<uint8_t>& bytes, int64_t table, int32_t count, int32_t shift) {
  // Positions are 64-bit so that a large table offset cannot wrap round into the file. A count of
  // zero or less moves nothing.
  for (int64_t k = 0; k < count; ++k) {
    const int64_t at = table + 4 * k;
    if (at < 0 || at + 4 > static_cast<int64_t>(bytes.size())) break;
    PutWord(bytes, static_cast<size_t>(at), GetWord(bytes, static_cast<size_t>(at)) + shift);
  }
}

// The header words that hold file offsets in both layouts. The sound table's offset exists in
// ident 6 alone and is handled apart.
constexpr size_t kOffsetWords[] = {header::kScriptCodeTable, header::kScriptNameTable, header::kPieceNameTable,
                                   header::kScriptCode, header::kNameData};

}  // namespace

// The header offsets are raised first, but the name tables are shifted only after the insertion,
// when those raised offsets point at them. Script code table entries are word indices, not file
// offsets, and stay as they are.
std::vector<uint8_t> Ident6Layout(const std::vector<uint8_t>& ident4) {
  std::vector<uint8_t> bytes = ident4;
  if (bytes.size() < 44) bytes.resize(44, 0);
  for (size_t word : kOffsetWords) PutWord(bytes, word, GetWord(bytes, word) + 8);
  PutWord(bytes, header::kIdent, 6);
  std::vector<uint8_t> sound(8, 0);
  const int32_t pieceTable = GetWord(bytes, header::kPieceNameTable);
  // `pieceTable` is already raised, so this is a position in the finished file: a table moved from
  // 64 to 72 with 2 pieces gives 80. A negative piece count is taken as none.
  PutWord(sound, 0, pieceTable + 4 * std::max(GetWord(bytes, header::kPieceCount), 0));
  bytes.insert(bytes.begin() + 44, sound.begin(), sound.end());
  ShiftTable(bytes, GetWord(bytes, header::kScriptNameTable), GetWord(bytes, header::kScriptCount), 8);
  ShiftTable(bytes, pieceTable, GetWord(bytes, header::kPieceCount), 8);
  return bytes;
}

// Runs in the reverse order: the tables are found through the old offsets, so they are shifted
// before the header is lowered, and the sound words are removed last because they are still read
// here.
std::vector<uint8_t> Ident4Layout(const std::vector<uint8_t>& ident6) {
  std::vector<uint8_t> bytes = ident6;
  if (bytes.size() < 52) bytes.resize(52, 0);
  ShiftTable(bytes, GetWord(bytes, header::kScriptNameTable), GetWord(bytes, header::kScriptCount), -8);
  ShiftTable(bytes, GetWord(bytes, header::kPieceNameTable), GetWord(bytes, header::kPieceCount), -8);
  ShiftTable(bytes, GetWord(bytes, header::kSoundNameTable), GetWord(bytes, header::kSoundCount), -8);
  for (size_t word : kOffsetWords) PutWord(bytes, word, GetWord(bytes, word) - 8);
  PutWord(bytes, header::kIdent, 4);
  bytes.erase(bytes.begin() + 44, bytes.begin() + 52);
  return bytes;
}

// Whatever is not passed keeps its default: the ident-4 layout, no sounds and no replaced words.
CobPlan PlanOf(std::string_view listing, std::vector<std::string> pieces, int32_t staticVarCount) {
  CobPlan plan;
  plan.listing = std::string(listing);
  plan.pieces = std::move(pieces);
  plan.staticVarCount = staticVarCount;
  return plan;
}

std::vector<uint8_t> BuildCob(std::string_view listing, std::vector<std::string> pieces, int32_t staticVarCount) {
  return BuildCob(PlanOf(listing, std::move(pieces), staticVarCount));
}

}  // namespace quorvel::test
