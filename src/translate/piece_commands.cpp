// Piece commands, and the conversion of their constants into the game's
// units with two decimals.

#include "cob/fixed_tables.h"
#include "translate/expression.h"
#include "translate/forms.h"

namespace quorvel {

std::string FormatHundredths(int64_t h) {
  if (h == 0) return "0";
  // Written backwards into a buffer: the two decimals, the point, the whole
  // part and the sign; one string made at the end.
  uint64_t magnitude = h < 0 ? 0 - static_cast<uint64_t>(h) : static_cast<uint64_t>(h);
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  char* p = end;
  const auto cents = static_cast<unsigned>(magnitude % 100);
  *--p = static_cast<char>('0' + cents % 10);
  *--p = static_cast<char>('0' + cents / 10);
  *--p = '.';
  magnitude /= 100;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (h < 0) *--p = '-';
  return std::string(p, end);
}

namespace {

// Raw value words to hundredths; products in 64 bits so no value overflows,
// divisions truncate toward zero.
int64_t Linear(int32_t v) { return static_cast<int64_t>(v) * 10 / 16384; }
int64_t LinearSpeed(int32_t v) { return (static_cast<int64_t>(v) / 163840) * 100; }
int64_t Angle(int32_t v) { return static_cast<int64_t>(v) * 36000 / 65536; }
int64_t AngularSpeed(int32_t v) { return static_cast<int64_t>(v) * 100 / 182; }

using Conversion = int64_t (*)(int32_t);

// The motion commands read their operands with the walk's cursor and note
// whether every operand fitted.
struct Motion {
  Walk& walk;
  bool fits = true;

  int32_t Here() const { return walk.Word(walk.cursor.offset); }
  int32_t Below() const { return walk.Word(static_cast<int64_t>(walk.cursor.offset) - 4); }
  void Down(int64_t words) { walk.cursor.Down(words); }

  // An operand whose push word is under the cursor: a constant converted and
  // formatted (in "<" ">" when `bracketed`), a variable by its name, else the
  // mark of the word, which makes the statement's result PassOver.
  std::string Operand(int32_t v, Conversion convert, bool bracketed, const MarkForm& mark) {
    std::string text;
    if (Here() == OP_PUSH_CONSTANT) {
      text = FormatHundredths(convert(v));
      return bracketed ? "<" + text + ">" : text;
    }
    if (std::optional<std::string> variable = VariableText(walk.file, Here(), v)) return std::move(*variable);
    fits = false;
    return Mark(mark, Here());
  }
};

std::string Piece(const Walk& walk, int64_t w) { return PieceName(walk.file, walk.Word(w + 4)); }
std::string Axis(const Walk& walk, int64_t w) { return Slot(FixedTables().axes, walk.Word(w + 8)); }

// The end of MOVE and TURN once the target is read: the speed push below it
// for the SPEED form, or NOW.
Step FinishMotion(Motion& m, bool withSpeed, std::string line, Conversion speedConversion) {
  m.Down(1);
  if (withSpeed) {
    const int32_t speed = m.Here();
    m.Down(1);
    const std::string speedText = m.Operand(speed, speedConversion, true, marks::kArrow);
    m.Down(1);
    line += " SPEED ";
    line += speedText;
    line += ';';
  } else {
    line += " NOW;";
  }
  m.walk.Insert(std::move(line));
  return Fitted(m.fits);
}

// "MOVE piece to axis " and the like, built in one string with room for the
// rest of the line.
std::string MotionHead(const Walk& walk, int64_t w, const char* command, const char* preposition) {
  std::string text;
  text.reserve(96);
  text += command;
  text += Piece(walk, w);
  text += preposition;
  text += Axis(walk, w);
  text += ' ';
  return text;
}

const char* ChainOperatorText(int32_t op) {
  switch (op) {
    case OP_ADD: return " + ";
    case OP_SUB: return " - ";
    case OP_DIV: return " / ";
    default: return nullptr;
  }
}

}  // namespace

// W = the command, W+1 = the piece.
Step TranslatePieceCommand(Walk& walk, int32_t opcode) {
  const char* keyword = "";
  switch (opcode) {
    case OP_SHOW: keyword = "SHOW "; break;
    case OP_HIDE: keyword = "HIDE "; break;
    case OP_CACHE: keyword = "CACHE "; break;
    case OP_DONT_CACHE: keyword = "DONT-CACHE "; break;
    case OP_SHADE: keyword = "SHADE "; break;
    case OP_DONT_SHADE: keyword = "DONT-SHADE "; break;
  }
  walk.Insert(keyword + Piece(walk, walk.cursor.offset) + ";");
  walk.cursor.Down(1);
  return Step::Translated;
}

// W = the wait, W+1 = the piece, W+2 = the axis.
Step TranslateWait(Walk& walk, int32_t opcode) {
  const bool turn = opcode == OP_WAIT_FOR_TURN;
  const int64_t w = walk.cursor.offset;
  walk.Insert(std::string(turn ? "WAIT-FOR-TURN " : "WAIT-FOR-MOVE ") + Piece(walk, w) +
              (turn ? " around " : " along ") + Axis(walk, w) + ";");
  walk.cursor.Down(1);
  return Step::Translated;
}

// Layout: [the speed push], the target, W = MOVE, W+1 = the piece, W+2 = the
// axis. The target is a push, or X op Y: X a push, Y a push, a unit-value
// read or a GET frame, op an ADD, SUB or DIV.
Step TranslateMove(Walk& walk, int32_t opcode) {
  const int64_t w = walk.cursor.offset;
  std::string text = MotionHead(walk, w, "MOVE ", " to ");
  Motion m{walk};
  m.Down(1);
  std::string target;
  if (const char* op = ChainOperatorText(m.Here())) {
    target = op;
    m.Down(1);
    // Right operand: a unit-value read, a GET frame or a push, printed as it
    // stands (the one constant of a MOVE that is not converted).
    if (m.Here() == OP_GET_UNIT_VALUE) {
      target += "GET " + Slot(FixedTables().unitValues, m.Below());
      m.Down(2);
    } else if (m.Here() == OP_GET) {
      target += " GET " + ReadGetFrame(walk.file, walk.cursor);
    } else {
      const int32_t y = m.Here();
      m.Down(1);
      if (const std::optional<std::string> operand = PushText(walk.file, m.Here(), y)) {
        target += *operand;
      } else {
        target += Mark(marks::kBlank, m.Here());
        m.fits = false;
      }
    }
    target += ")";
    const int32_t x = m.Below();
    m.Down(2);
    target = m.Operand(x, Linear, false, marks::kBlank) + target;
    target = "(" + target;
  } else {
    const int32_t v = m.Here();
    m.Down(1);
    target = m.Operand(v, Linear, true, marks::kArrow);
  }
  text += target;
  return FinishMotion(m, opcode == OP_MOVE, std::move(text), LinearSpeed);
}

// Layout as MOVE; the compound target is (X [* M] [op2 Z] op1 Y), every
// operand a push and every constant an angle.
Step TranslateTurn(Walk& walk, int32_t opcode) {
  const int64_t w = walk.cursor.offset;
  std::string text = MotionHead(walk, w, "TURN ", " to ");
  Motion m{walk};
  m.Down(1);
  std::string target;
  if (const char* op = ChainOperatorText(m.Here())) {
    target = op;
    const int32_t y = m.Below();
    m.Down(2);
    target += m.Operand(y, Angle, false, marks::kBlank) + ")";
    m.Down(1);
    if (m.Here() == OP_ADD || m.Here() == OP_SUB) {
      std::string part = m.Here() == OP_SUB ? " - " : " + ";
      const int32_t z = m.Below();
      m.Down(2);
      part += m.Operand(z, Angle, false, marks::kBlank);
      target = part + target;
      m.Down(1);
    }
    if (m.Here() == OP_MUL) {
      const int32_t factor = m.Below();
      m.Down(2);
      // A factor that is no push gets its mark without the " * ".
      target = (IsPushOpcode(m.Here()) ? " * " : "") + m.Operand(factor, Angle, false, marks::kBlank) + target;
      m.Down(1);
    }
    const int32_t x = m.Here();
    m.Down(1);
    target = m.Operand(x, Angle, false, marks::kBlank) + target;
    target = "(" + target;
  } else {
    const int32_t v = m.Here();
    m.Down(1);
    target = m.Operand(v, Angle, true, marks::kArrow);
  }
  text += target;
  return FinishMotion(m, opcode == OP_TURN, std::move(text), AngularSpeed);
}

// Layout: W-4/W-3 the acceleration push, W-2/W-1 the speed push, W = SPIN,
// W+1 = the piece, W+2 = the axis. An acceleration of 0 or less is left out.
Step TranslateSpin(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const std::string text = "SPIN " + Piece(walk, w) + " around " + Axis(walk, w) + " " + " SPEED ";
  Motion m{walk};
  m.Down(1);
  const int32_t speed = m.Here();
  m.Down(1);
  std::string value = m.Operand(speed, AngularSpeed, true, marks::kArrow);
  m.Down(1);
  const int32_t acceleration = m.Here();
  if (acceleration > 0) {
    value += " accelerate ";
    m.Down(1);
    value += m.Operand(acceleration, AngularSpeed, true, marks::kArrow);
    m.Down(1);
  } else {
    m.Down(2);
  }
  walk.Insert(text + value + ";");
  return Fitted(m.fits);
}

// Layout: W-2/W-1 the deceleration push, W = STOP_SPIN, W+1 = the piece,
// W+2 = the axis. A deceleration of 0 is left out.
Step TranslateStopSpin(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  std::string text = "STOP-SPIN " + Piece(walk, w) + " around " + Axis(walk, w) + " ";
  Motion m{walk};
  m.Down(1);
  const int32_t deceleration = m.Here();
  std::string value;
  m.Down(1);
  if (deceleration != 0) {
    text += " DECELERATE ";
    value = m.Operand(deceleration, AngularSpeed, true, marks::kArrow);
  }
  m.Down(1);
  walk.Insert(text + value + ";");
  return Fitted(m.fits);
}

}  // namespace quorvel
