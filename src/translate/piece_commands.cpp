// Piece commands, and the conversion of their constants into the game's
// units with two decimals.

#include "translate/forms.h"

namespace quorvel {

std::string FormatHundredths(int64_t h) {
  if (h == 0) return "0";
  const int64_t magnitude = h < 0 ? -h : h;
  const int64_t cents = magnitude % 100;
  return std::string(h < 0 ? "-" : "") + Decimal(magnitude / 100) + "." + (cents < 10 ? "0" : "") + Decimal(cents);
}

namespace {

// Raw value words to hundredths; products in 64 bits so no value overflows,
// divisions truncate toward zero.
int64_t Linear(int32_t v) { return static_cast<int64_t>(v) * 10 / 16384; }
int64_t LinearSpeed(int32_t v) { return (static_cast<int64_t>(v) / 163840) * 100; }
int64_t Angle(int32_t v) { return static_cast<int64_t>(v) * 36000 / 65536; }
int64_t AngularSpeed(int32_t v) { return static_cast<int64_t>(v) * 100 / 182; }

using Conversion = int64_t (*)(int32_t);

// The reading position of the motion commands: moving it down counts the
// words off WordCounter.
struct Reader {
  Translator& t;
  int64_t p;
  bool result = true;

  void Down(int64_t words) {
    p -= 4 * words;
    CountDown(t.State(), words);
  }
  int32_t Value() const { return t.Word(p); }
  int32_t ValueBelow() const { return t.Word(p - 4); }
  int32_t Opcode() const { return t.Word(p); }

  // An operand whose push word is at p: a constant converted and formatted
  // (in "<" ">" when `bracketed`), a variable by its name, else `marker` and
  // the word's key, which makes the statement's result false.
  std::string Operand(int32_t v, Conversion convert, bool bracketed, const char* marker) {
    std::string text;
    if (Opcode() == OP_PUSH_CONSTANT) {
      text = FormatHundredths(convert(v));
      return bracketed ? "<" + text + ">" : text;
    }
    if (VariableText(t.State(), Opcode(), v, &text)) return text;
    result = false;
    return marker + t.Key(p);
  }
};

std::string Piece(Translator& t, int64_t w) { return PieceName(t.State(), t.Word(w + 4)); }
std::string Axis(Translator& t, int64_t w) { return Slot(t.State().AxisNames, t.Word(w + 8)); }

// The end of MOVE and TURN once the target is read: the speed push below it
// for the SPEED form, or NOW.
bool FinishMotion(Translator& t, Reader& r, bool withSpeed, const std::string& head, Conversion speedConversion) {
  r.Down(1);
  std::string line;
  if (withSpeed) {
    const int32_t speed = r.Value();
    r.Down(1);
    const std::string speedText = r.Operand(speed, speedConversion, true, "ERR => ");
    r.Down(1);
    line = head + " SPEED " + speedText + ";";
  } else {
    line = head + " NOW" + ";";
  }
  InsertLine(t, line);
  t.State().WalkCursor = Wrap32(r.p);
  return r.result;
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

bool TranslatePieceCommand(Translator& t, int32_t opcode, int32_t cursor) {
  const char* keyword = "";
  switch (opcode) {
    case OP_SHOW: keyword = "SHOW "; break;
    case OP_HIDE: keyword = "HIDE "; break;
    case OP_CACHE: keyword = "CACHE "; break;
    case OP_DONT_CACHE: keyword = "DONT-CACHE "; break;
    case OP_SHADE: keyword = "SHADE "; break;
    case OP_DONT_SHADE: keyword = "DONT-SHADE "; break;
  }
  InsertLine(t, keyword + Piece(t, cursor) + ";");
  t.State().WalkCursor = Wrap32(static_cast<int64_t>(cursor) - 4);
  CountDown(t.State(), 1);
  return true;
}

bool TranslateWait(Translator& t, int32_t opcode, int32_t cursor) {
  const bool turn = opcode == OP_WAIT_FOR_TURN;
  InsertLine(t, std::string(turn ? "WAIT-FOR-TURN " : "WAIT-FOR-MOVE ") + Piece(t, cursor) +
                    (turn ? " around " : " along ") + Axis(t, cursor) + ";");
  t.State().WalkCursor = Wrap32(static_cast<int64_t>(cursor) - 4);
  CountDown(t.State(), 1);
  return true;
}

bool TranslateMove(Translator& t, int32_t opcode, int32_t cursor) {
  const std::string text = "MOVE " + Piece(t, cursor) + " to " + Axis(t, cursor) + " ";
  Reader r{t, cursor};
  r.Down(1);
  std::string target;
  if (const char* op = ChainOperatorText(r.Opcode())) {
    target = op;
    r.Down(1);
    // Right operand: a unit-value read, a GET frame or a push, printed as it
    // stands (the one constant of a MOVE that is not converted).
    if (r.Opcode() == OP_GET_UNIT_VALUE) {
      target += "GET " + Slot(t.State().UnitValueNames, r.ValueBelow());
      r.Down(2);
    } else if (r.Opcode() == OP_GET) {
      target += " GET " + t.ReadGetFrame(Wrap32(r.p));
      r.p = t.State().WalkCursor;
    } else {
      const int32_t y = r.Value();
      r.Down(1);
      std::string operand;
      if (PushText(t.State(), r.Opcode(), y, &operand)) {
        target += operand;
      } else {
        target += " ERR " + t.Key(r.p);
        r.result = false;
      }
    }
    target += ")";
    const int32_t x = r.ValueBelow();
    r.Down(2);
    target = r.Operand(x, Linear, false, " ERR ") + target;
    target = "(" + target;
  } else {
    const int32_t v = r.Value();
    r.Down(1);
    target = r.Operand(v, Linear, true, "ERR => ");
  }
  return FinishMotion(t, r, opcode == OP_MOVE, text + target, LinearSpeed);
}

bool TranslateTurn(Translator& t, int32_t opcode, int32_t cursor) {
  const std::string text = "TURN " + Piece(t, cursor) + " to " + Axis(t, cursor) + " ";
  Reader r{t, cursor};
  r.Down(1);
  std::string target;
  if (const char* op = ChainOperatorText(r.Opcode())) {
    // (X [* M] [op2 Z] op1 Y): every constant is an angle.
    target = op;
    const int32_t y = r.ValueBelow();
    r.Down(2);
    target += r.Operand(y, Angle, false, " ERR ") + ")";
    r.Down(1);
    if (r.Opcode() == OP_ADD || r.Opcode() == OP_SUB) {
      std::string part = r.Opcode() == OP_SUB ? " - " : " + ";
      const int32_t z = r.ValueBelow();
      r.Down(2);
      part += r.Operand(z, Angle, false, " ERR ");
      target = part + target;
      r.Down(1);
    }
    if (r.Opcode() == OP_MUL) {
      const int32_t m = r.ValueBelow();
      r.Down(2);
      std::string factor;
      if (IsPushOpcode(r.Opcode()))
        factor = " * " + r.Operand(m, Angle, false, "");
      else
        factor = r.Operand(m, Angle, false, " ERR ");
      target = factor + target;
      r.Down(1);
    }
    const int32_t x = r.Value();
    r.Down(1);
    target = r.Operand(x, Angle, false, " ERR ") + target;
    target = "(" + target;
  } else {
    const int32_t v = r.Value();
    r.Down(1);
    target = r.Operand(v, Angle, true, "ERR => ");
  }
  return FinishMotion(t, r, opcode == OP_TURN, text + target, AngularSpeed);
}

bool TranslateSpin(Translator& t, int32_t cursor) {
  const std::string text = "SPIN " + Piece(t, cursor) + " around " + Axis(t, cursor) + " " + " SPEED ";
  Reader r{t, cursor};
  r.Down(1);
  const int32_t speed = r.Value();
  r.Down(1);
  std::string value = r.Operand(speed, AngularSpeed, true, "ERR => ");
  r.Down(1);
  const int32_t acceleration = r.Value();
  if (acceleration > 0) {
    value += " accelerate ";
    r.Down(1);
    value += r.Operand(acceleration, AngularSpeed, true, "ERR => ");
    r.Down(1);
  } else {
    r.Down(2);
  }
  InsertLine(t, text + value + ";");
  t.State().WalkCursor = Wrap32(r.p);
  return r.result;
}

bool TranslateStopSpin(Translator& t, int32_t cursor) {
  std::string text = "STOP-SPIN " + Piece(t, cursor) + " around " + Axis(t, cursor) + " ";
  Reader r{t, cursor};
  r.Down(1);
  const int32_t deceleration = r.Value();
  std::string value;
  r.Down(1);
  if (deceleration != 0) {
    text += " DECELERATE ";
    value = r.Operand(deceleration, AngularSpeed, true, "ERR => ");
  }
  r.Down(1);
  InsertLine(t, text + value + ";");
  t.State().WalkCursor = Wrap32(r.p);
  return r.result;
}

}  // namespace quorvel
