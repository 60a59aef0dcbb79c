// Script, signal, effect and unit commands.
#include <vector>

#include "cob/fixed_tables.h"
#include "translate/expression.h"
#include "translate/forms.h"

namespace quorvel {

namespace {

// The unit operand of ATTACH-UNIT and DROP-UNIT, whose value word is at
// `valueAt`: a variable, never a constant.
std::string UnitText(const Walk& walk, int64_t valueAt) {
  const int32_t push = walk.Word(valueAt - 4);
  if (std::optional<std::string> text = VariableText(walk.file, push, walk.Word(valueAt))) return std::move(*text);
  return Mark(marks::kUnit, push);
}

}  // namespace

// Layout: W-2/W-1 the push of the time, W = SLEEP.
Step TranslateSleep(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const int32_t v = walk.Word(w - 4);
  const int32_t push = walk.Word(w - 8);
  std::string text;
  switch (push) {
    case OP_PUSH_CONSTANT: text = "SLEEP <" + Decimal(v) + ">;"; break;
    case OP_PUSH_LOCAL: text = "SLEEP " + LocalName(v) + ";"; break;
    case OP_PUSH_STATIC: text = "SLEEP " + Slot(walk.file.StaticVarNames(), v) + ";"; break;
    default: text = Mark(marks::kSleep, push); break;
  }
  walk.Insert(text);
  walk.cursor.Down(3);
  return Step::Translated;
}

// Layout: W-2/W-1 the push of the signal, W = SIGNAL or SET_SIGNAL_MASK; the
// push word is not looked at.
Step TranslateSignal(Walk& walk, int32_t opcode) {
  const int64_t w = walk.cursor.offset;
  walk.Insert(std::string(opcode == OP_SIGNAL ? "SIGNAL " : "SET-SIGNAL-MASK ") + "SIG_?" + Decimal(walk.Word(w - 4)) +
              ";");
  walk.cursor.Down(3);
  return Step::Translated;
}

// Layout: the type, W = EMIT_SFX, W+1 = the piece. The type is a push, or two
// constant pushes joined by BITWISE_OR (their values ORed, without a look at
// the push words).
Step TranslateEmitSfx(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const TextTable& types = FixedTables().sfxTypes;
  const std::string tail = " FROM " + PieceName(walk.file, walk.Word(w + 4)) + ";";
  std::string type;
  if (walk.Word(w - 4) == OP_BITWISE_OR) {
    type = Slot(types, walk.Word(w - 16) | walk.Word(w - 8));
    walk.cursor.Down(6);
  } else {
    const int32_t v = walk.Word(w - 4);
    const int32_t push = walk.Word(w - 8);
    switch (push) {
      case OP_PUSH_LOCAL: type = LocalName(v); break;
      case OP_PUSH_STATIC: type = Slot(walk.file.StaticVarNames(), v); break;
      case OP_PUSH_CONSTANT: type = Slot(types, v); break;
      default: type = Mark(marks::kEffect, push); break;
    }
    walk.cursor.Down(3);
  }
  walk.Insert("EMIT-SFX " + type + tail);
  return Step::Translated;
}

// Layout: the flags, W = EXPLODE, W+1 = the piece. The flags are a push,
// followed by a push and a BITWISE_OR for each further flag; only the value
// words are read.
Step TranslateExplode(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const TextTable& types = FixedTables().explodeTypes;
  // The flags are met last first: find the first type, then join the flags
  // to it in file order, walking back up. One string holds the whole line.
  int64_t p = w - 4;
  while (walk.Word(p) == OP_BITWISE_OR) p -= 12;
  std::string line;
  line.reserve(96);
  line += "EXPLODE  ";
  line += PieceName(walk.file, walk.Word(w + 4));
  line += " type  \t";
  line += Slot(types, walk.Word(p));
  for (int64_t flag = p + 12; flag <= w - 4; flag += 12) {
    line += " | ";
    line += Slot(types, walk.Word(flag - 4));
  }
  line += ';';
  walk.cursor.Down((w - (p - 8)) / 4);
  walk.Insert(std::move(line));
  return Step::Translated;
}

// Layout: W-4/W-3 the push of the unit value's number, W-2/W-1 the push of
// its value, W = SET; the push words are not looked at.
Step TranslateSet(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  const int32_t unitValue = walk.Word(w - 12);
  const int32_t v = walk.Word(w - 4);
  const std::string rest = v == 1 ? "TO TRUE ;" : v == 0 ? "TO FALSE ;" : "TO <" + Decimal(v) + ">;";
  walk.Insert("SET " + Slot(FixedTables().unitValues, unitValue) + " " + rest);
  walk.cursor.Down(5);
  return Step::Translated;
}

// Layout: the push of the unit, a push whose value is the piece (or two
// constant pushes and a SUB, printed as a difference), a third push, W =
// ATTACH_UNIT.
Step TranslateAttachUnit(Walk& walk) {
  const int64_t w = walk.cursor.offset;
  std::string target;
  int64_t unitAt;
  if (walk.Word(w - 12) == OP_SUB) {
    target = " TO " + Decimal(walk.Word(w - 24)) + "-" + Decimal(walk.Word(w - 16)) + ";";
    unitAt = w - 32;
  } else {
    target = " TO " + PieceName(walk.file, walk.Word(w - 12)) + ";";
    unitAt = w - 20;
  }
  walk.Insert("ATTACH-UNIT " + UnitText(walk, unitAt) + target);
  walk.cursor.Down((w - (unitAt - 8)) / 4);
  return Step::Translated;
}

// Layout: W-2/W-1 the push of the unit, W = DROP_UNIT.
Step TranslateDropUnit(Walk& walk) {
  walk.Insert("DROP-UNIT " + UnitText(walk, static_cast<int64_t>(walk.cursor.offset) - 4) + ";");
  walk.cursor.Down(3);
  return Step::Translated;
}

// Layout: the arguments in file order, W = START_SCRIPT or CALL_SCRIPT, W+1 =
// the script's number, W+2 = the number of arguments. An argument is a push,
// a GET frame or a sum (its last word an ADD).
Step TranslateScriptCall(Walk& walk, int32_t opcode) {
  const int64_t w = walk.cursor.offset;
  const std::string text = std::string(opcode == OP_START_SCRIPT ? "START-SCRIPT " : "CALL-SCRIPT ") +
                           ScriptName(walk.file, walk.Word(w + 4)) + "(";
  const int32_t count = walk.Word(w + 8);
  WalkCursor& c = walk.cursor;
  bool fits = true;
  c.Down(1);
  // Arguments are met last first; joined in file order at the end.
  std::vector<std::string> args;
  for (int32_t i = count; i >= 1; --i) {
    if (c.offset < 0) {
      // Below the image every word reads 0: one marker stands for all the
      // arguments that are left, instead of a text as long as the count.
      args.push_back(Mark(marks::kArrow, 0));
      fits = false;
      c.Down(2);
      break;
    }
    const int32_t v = walk.Word(c.offset);
    std::string a;
    if (v == OP_GET) {
      a = "GET " + ReadGetFrame(walk.file, c);
      c.Down(1);
    } else if (v == OP_ADD) {
      // The sum's reading ends below it, on the next argument's last word.
      a = RebuildExpression(walk.file, c);
    } else {
      c.Down(1);
      if (std::optional<std::string> pushed = PushText(walk.file, walk.Word(c.offset), v)) {
        a = std::move(*pushed);
      } else {
        a = Mark(marks::kArrow, walk.Word(c.offset));
        fits = false;
      }
      c.Down(1);
    }
    args.push_back(std::move(a));
  }
  std::string joined;
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (it != args.rbegin()) joined += ",";
    joined += *it;
  }
  walk.Insert(text + joined + ");");
  return Fitted(fits);
}

}  // namespace quorvel
