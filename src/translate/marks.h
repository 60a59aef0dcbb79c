// The marks of untranslated words, and the search that finds them again.
// Where a word does not fit the shape that a statement form or the
// expression reader expects, the word's key goes into the line behind a text
// that holds "ERR", "Err" or "err", and the translation goes on; when the
// post-processing ends, FindVerdict tells whether a line still holds one (or
// a local that no pass has named).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The texts around the key of a word that did not fit.
struct MarkForm {
  const char* before;
  const char* after;
};

namespace marks {
inline constexpr MarkForm kArrow{"ERR => ", ""};          // a simple operand of a statement form
inline constexpr MarkForm kBlank{" ERR ", ""};            // an operand of a compound target
inline constexpr MarkForm kNegated{" ! ERR ", ""};        // the push under a NOT of an assignment
inline constexpr MarkForm kUnit{"Err => ", " in "};       // the unit of ATTACH-UNIT and DROP-UNIT
inline constexpr MarkForm kSleep{" ERR SLEEP :=> ", ""};  // the whole statement of a SLEEP
inline constexpr MarkForm kEffect{"ERR =>", ""};          // the type of an EMIT-SFX
inline constexpr MarkForm kExpression{" err(", ") "};     // an operand of an expression
inline constexpr MarkForm kRand{" ERR RAND => ", ""};     // a bound of a RAND pair
inline constexpr MarkForm kGetArgument{" ERR => ", ""};   // an argument of a GET frame

// Lines that end a walk gone out of bounds.
inline constexpr const char* kWalkStopped = "ERR => WALK STOPPED: SCRIPT CODE OVERLAPS";
inline constexpr const char* kTextStopped = "ERR => WALK STOPPED: TEXT TOO LONG";
}  // namespace marks

// The mark of a word that did not fit.
std::string Mark(const MarkForm& form, int32_t word);

// The verdict of the first position in a line's text (the line without its
// leading tabs) where a mark ("ERR" in any case) or an unnamed local ("VAR0"
// in any case) begins: "ERREUR ERR" or "ERREUR VAR"; nullptr when there is
// none.
const char* FindVerdict(std::string_view text);

}  // namespace quorvel
