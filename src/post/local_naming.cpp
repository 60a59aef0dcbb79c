// Conventional names for the locals of well-known scripts, TRUE for constant
// conditions and flags, and piece names for the piece numbers held in three
// well-known locals. The order of the rows matters: a prefix such as "aim"
// also selects AimFrom scripts, which the earlier "aimfrom" row has named.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "post/passes.h"

namespace quorvel::post {

namespace {

constexpr Replacement kAfterRockUnit[] = {
    {"*", "while (1 )", "WHILE ( TRUE )"},
    {"*", "if (1 )", "IF ( TRUE )"},
    {"sweetspo", "var00", "piecenum"},
    {"fire", "var00", "barrelnum"},
    {"pilotlight", "var00", "choix"},
    {"queryland", "var00", "piece1"},
    {"queryland", "var01", "piece2"},
    {"querytransport", "var01", "height"},
    {"query", "var00", "piecenum"},
    {"transport", "var00", "unitid"},
    {"transportdrop", "var01", "position"},
    {"killed", "var00", "severity"},
    {"killed", "var01", "corpsetype"},
    {"aimfrom", "var00", "piecenum"},
    {"aim", "var00", "heading"},
    {"aim", "var01", "pitch"},
    {"aim", "var02", "somebody_was_playing_with_my_cannon"},
    {"motioncontrol", "var00", "moving"},
    {"motioncontrol", "var01", "aiming"},
    {"motioncontrol", "var02", "just_moved"},
    {"setsfxoccupy", "var00", "level"},
};

// The motion flags were named by the MOTIONCONTROL pass; the comparison
// ignores case, so bCanaim = 0 is found too and written as bCanAim.
constexpr Replacement kAfterPieceNum[] = {
    {"*", "bCanAim = 0", "bCanAim = FALSE"}, {"*", "bCanAim = 1", "bCanAim = TRUE"},
    {"*", "bMoving = 1", "bMoving = TRUE"},  {"*", "bMoving = 0", "bMoving = FALSE"},
    {"*", "bAiming = 0", "bAiming = FALSE"}, {"*", "bAiming = 1", "bAiming = TRUE"},
    {"setmaxreloadtime", "var00", "time"},
};

constexpr Replacement kAfterStartBuilding[] = {
    {"*", "RequestState(0)", "RequestState( ACTIVE )"},
    {"*", "RequestState(1)", "RequestState( INACTIVE )"},
    {"startbuilding", "var00", "heading"},
    {"startbuilding", "var01", "pitch"},
    {"startbuilding", "var02", "usednow"},
    {"targetheading", "var00", "heading"},
    {"targetheading", "var01", "pitch"},
    {"targetheading", "var02", "usednow"},
};

constexpr Replacement kAfterSignalMasks[] = {
    {"boom", "var00", "posxz"}, {"boom", "var01", "posy"},  {"boom", "var02", "dxz"},
    {"boom", "var03", "dy"},    {"boom", "var04", "lenxz"}, {"begintransport", "var00", "height"},
};

constexpr Replacement kAfterMoveRate[] = {{"targetclear", "var00", "which"}};
constexpr Replacement kAfterPieceX[] = {{"setspeed", "var00", "the_speed"}};
constexpr Replacement kAfterSetSpeed[] = {{"setdirection", "var00", "dir"}};

// A piece number far beyond any table names no piece.
constexpr int64_t kNoPiece = -1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every search text of these passes is a head ("piecenum = ", "piece1 = ",
// "piece2 = "), blanks, a decimal number and perhaps one blank, so only a line
// where a head stands before blanks and a digit can hold one. Such places are
// indexed by their folded text up to the character after the digit run: a
// search text occurs in a line exactly when one of the line's keys begins
// with it. A file of thousands of piece numbers then costs no scan of every
// line per number.
class PieceNumberIndex {
 public:
  PieceNumberIndex(Text& text, std::initializer_list<std::string_view> heads) {
    std::vector<uint64_t> headSets;
    for (std::string_view head : heads) {
      heads_.push_back(UpperAZ(head));
      headSets.push_back(FoldedCharSet(heads_.back()));
    }
    const LineList& lines = text.lines;
    keysOf_.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      for (uint64_t set : headSets) {
        if (text.MayHold(i, set)) {
          Add(i, lines[i]);
          break;
        }
      }
    }
  }

  // The lines that hold `upperSearch`, which begins with one of the heads.
  std::set<size_t> LinesHolding(const std::string& upperSearch) const {
    std::set<size_t> found;
    for (auto it = linesOf_.lower_bound(upperSearch); it != linesOf_.end() && it->first.starts_with(upperSearch);
         ++it) {
      found.insert(it->second.begin(), it->second.end());
    }
    return found;
  }

  void Update(size_t line, const std::string& text) {
    for (const std::string& key : keysOf_[line]) {
      auto it = linesOf_.find(key);
      it->second.erase(line);
      if (it->second.empty()) linesOf_.erase(it);
    }
    keysOf_[line].clear();
    Add(line, text);
  }

 private:
  void Add(size_t line, std::string_view text) {
    for (const std::string& head : heads_) {
      for (size_t pos = FindFolded(text, head); pos != kNotFound; pos = FindFolded(text, head, pos + 1)) {
        size_t digit = pos + head.size();
        while (digit < text.size() && text[digit] == ' ') ++digit;
        if (digit >= text.size() || !IsDigit(text[digit])) continue;
        size_t end = digit;
        while (end < text.size() && IsDigit(text[end])) ++end;
        const std::string key = UpperAZ(Sub(text, pos, end + 1 - pos));
        linesOf_[key].insert(line);
        keysOf_[line].push_back(key);
      }
    }
  }

  std::vector<std::string> heads_;
  std::map<std::string, std::set<size_t>> linesOf_;
  std::vector<std::vector<std::string>> keysOf_;
};

// `text` begins with `head`. When the value is a decimal number, the text up
// to it, with the blank after it, becomes the head and the name of that piece
// in every line, as ReplaceInScripts with "*" would make it.
void NamePieceNumber(Text& edited, const TextTable& pieceNames, PieceNumberIndex& index, const std::string& text,
                     std::string_view head) {
  size_t k = head.size();
  while (k < text.size() && text[k] == ' ') ++k;
  if (k >= text.size() || !IsDigit(text[k])) return;
  size_t end = k;
  while (end < text.size() && text[end] != ' ' && text[end] != ';') ++end;

  int64_t number = 0;
  for (size_t p = k; p < end; ++p) {
    // A run that is not all digits is not a piece number: leave the line.
    if (!IsDigit(text[p])) return;
    if (number != kNoPiece) {
      number = number * 10 + (text[p] - '0');
      if (number > INT32_MAX) number = kNoPiece;
    }
  }
  const std::string piece = number == kNoPiece ? std::string() : Slot(pieceNames, number + 1);

  std::string search = text.substr(0, end);
  if (end < text.size() && text[end] == ' ') search += ' ';
  const std::string upperSearch = UpperAZ(search);
  const std::string replacement = std::string(head) + piece;
  for (size_t line : index.LinesHolding(upperSearch)) {
    if (edited.ReplaceInLine(line, upperSearch, replacement)) index.Update(line, edited.lines[line]);
  }
}

void NamePieceNumbers(Text& text, const TextTable& pieceNames, Progress& progress,
                      std::initializer_list<std::string_view> heads) {
  const LineList& lines = text.lines;
  // A line can begin with a head only when it holds the characters that all
  // the heads have.
  uint64_t common = ~uint64_t{0};
  for (std::string_view head : heads) common &= FoldedCharSet(UpperAZ(head));
  // Most files have no such line; the index is built at the first one.
  std::optional<PieceNumberIndex> index;
  // Naming edits lines but never adds or removes one, and shows nothing: the
  // gauge steps of all the lines go in one run after them, as a step per
  // line would.
  const size_t count = lines.size();
  for (size_t i = text.NextMayHold(0, count, common); i < count; i = text.NextMayHold(i + 1, count, common)) {
    const std::string_view statement = WithoutTabs(lines[i]);
    for (std::string_view head : heads) {
      if (statement.starts_with(head)) {
        if (!index) index.emplace(text, heads);
        NamePieceNumber(text, pieceNames, *index, std::string(statement), head);
        break;
      }
    }
  }
  if (count > 0) progress.Through(0, count - 1);
}

}  // namespace

void NameLocalsAfterRockUnit(Text& text) { text.Replace(kAfterRockUnit); }
void NameFlagsAfterPieceNum(Text& text) { text.Replace(kAfterPieceNum); }
void NameLocalsAfterStartBuilding(Text& text) { text.Replace(kAfterStartBuilding); }
void NameLocalsAfterSignalMasks(Text& text) { text.Replace(kAfterSignalMasks); }
void NameLocalsAfterMoveRate(Text& text) { text.Replace(kAfterMoveRate); }
void NameLocalsAfterPieceX(Text& text) { text.Replace(kAfterPieceX); }
void NameLocalsAfterSetSpeed(Text& text) { text.Replace(kAfterSetSpeed); }

void PieceNumPass(Text& text, const TextTable& pieceNames, Progress& progress) {
  NamePieceNumbers(text, pieceNames, progress, {"piecenum = "});
}

void PieceXPass(Text& text, const TextTable& pieceNames, Progress& progress) {
  NamePieceNumbers(text, pieceNames, progress, {"piece1 = ", "piece2 = "});
}

}  // namespace quorvel::post
