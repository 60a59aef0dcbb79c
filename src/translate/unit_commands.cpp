// Script, signal, effect and unit commands.
#include <vector>

#include "translate/forms.h"

namespace quorvel {

namespace {

void Consume(Translator& t, int64_t cursor, int64_t words) {
  t.State().WalkCursor = Wrap32(cursor - 4 * words);
  CountDown(t.State(), words);
}

// The unit operand of ATTACH-UNIT and DROP-UNIT: a variable, never a constant.
std::string UnitText(Translator& t, int64_t valueAt) {
  std::string text;
  if (VariableText(t.State(), t.Word(valueAt - 4), t.Word(valueAt), &text)) return text;
  return "Err => " + t.Key(valueAt - 4) + " in ";
}

}  // namespace

bool TranslateSleep(Translator& t, int32_t cursor) {
  const TranslatorState& s = t.State();
  const int64_t w = cursor;
  const int32_t v = t.Word(w - 4);
  std::string text;
  switch (t.Word(w - 8)) {
    case OP_PUSH_CONSTANT: text = "SLEEP <" + Decimal(v) + ">;"; break;
    case OP_PUSH_LOCAL: text = "SLEEP " + LocalName(v) + ";"; break;
    case OP_PUSH_STATIC: text = "SLEEP " + Slot(s.StaticVarNames, v) + ";"; break;
    default: text = " ERR SLEEP :=> " + t.Key(w - 8); break;
  }
  InsertLine(t, text);
  Consume(t, w, 3);
  return true;
}

bool TranslateSignal(Translator& t, int32_t opcode, int32_t cursor) {
  const int64_t w = cursor;
  InsertLine(t, std::string(opcode == OP_SIGNAL ? "SIGNAL " : "SET-SIGNAL-MASK ") + "SIG_?" +
                    Decimal(t.Word(w - 4)) + ";");
  Consume(t, w, 3);
  return true;
}

bool TranslateEmitSfx(Translator& t, int32_t cursor) {
  const TranslatorState& s = t.State();
  const int64_t w = cursor;
  const std::string tail = " FROM " + PieceName(s, t.Word(w + 4)) + ";";
  std::string type;
  if (t.Word(w - 4) == OP_BITWISE_OR) {
    const int32_t flags = t.Word(w - 16) | t.Word(w - 8);
    type = Slot(s.SfxTypeNames, flags);
    Consume(t, w, 6);
  } else {
    const int32_t v = t.Word(w - 4);
    switch (t.Word(w - 8)) {
      case OP_PUSH_LOCAL: type = LocalName(v); break;
      case OP_PUSH_STATIC: type = Slot(s.StaticVarNames, v); break;
      case OP_PUSH_CONSTANT: type = Slot(s.SfxTypeNames, v); break;
      default: type = "ERR =>" + t.Key(w - 8); break;
    }
    Consume(t, w, 3);
  }
  InsertLine(t, "EMIT-SFX " + type + tail);
  return true;
}

bool TranslateExplode(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  const std::string text = "EXPLODE  " + PieceName(s, t.Word(w + 4)) + " type  \t";
  // The flags are met last first; collect them and join them in file order.
  std::vector<const std::string*> flags;
  int64_t p = w - 4;
  while (t.Word(p) == OP_BITWISE_OR) {
    flags.push_back(&Slot(s.ExplodeTypeNames, t.Word(p - 4)));
    p -= 12;
  }
  std::string joined = Slot(s.ExplodeTypeNames, t.Word(p));
  for (auto it = flags.rbegin(); it != flags.rend(); ++it) joined += " | " + **it;
  s.WalkCursor = Wrap32(p - 8);
  CountDown(s, (w - (p - 8)) / 4);
  InsertLine(t, text + joined + ";");
  return true;
}

bool TranslateSet(Translator& t, int32_t cursor) {
  const int64_t w = cursor;
  const int32_t unitValue = t.Word(w - 12);
  const int32_t v = t.Word(w - 4);
  const std::string rest = v == 1 ? "TO TRUE ;" : v == 0 ? "TO FALSE ;" : "TO <" + Decimal(v) + ">;";
  InsertLine(t, "SET " + Slot(t.State().UnitValueNames, unitValue) + " " + rest);
  Consume(t, w, 5);
  return true;
}

bool TranslateAttachUnit(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  std::string target;
  int64_t p;
  if (t.Word(w - 12) == OP_SUB) {
    target = " TO " + Decimal(t.Word(w - 24)) + "-" + Decimal(t.Word(w - 16)) + ";";
    p = w - 32;
    CountDown(s, 3);
  } else {
    target = " TO " + PieceName(s, t.Word(w - 12)) + ";";
    p = w - 20;
  }
  InsertLine(t, "ATTACH-UNIT " + UnitText(t, p) + target);
  s.WalkCursor = Wrap32(p - 8);
  CountDown(s, 7);
  return true;
}

bool TranslateDropUnit(Translator& t, int32_t cursor) {
  const int64_t w = cursor;
  InsertLine(t, "DROP-UNIT " + UnitText(t, w - 4) + ";");
  Consume(t, w, 3);
  return true;
}

bool TranslateScriptCall(Translator& t, int32_t opcode, int32_t cursor) {
  TranslatorState& s = t.State();
  const int64_t w = cursor;
  const std::string text =
      std::string(opcode == OP_START_SCRIPT ? "START-SCRIPT " : "CALL-SCRIPT ") + ScriptName(s, t.Word(w + 4)) + "(";
  const int32_t count = t.Word(w + 8);
  bool result = true;
  int64_t p = w;
  auto down = [&](int64_t words) {
    p -= 4 * words;
    CountDown(s, words);
  };
  down(1);
  // Arguments are met last first; joined in file order at the end.
  std::vector<std::string> args;
  for (int32_t i = count; i >= 1; --i) {
    if (p < 0) {
      // Below the image every word reads 0: one marker stands for all the
      // arguments that are left, instead of a text as long as the count.
      args.push_back("ERR => " + std::string(kZeroKey));
      result = false;
      down(2);
      break;
    }
    const int32_t v = t.Word(p);
    std::string a;
    if (t.Word(p) == OP_GET) {
      a = "GET " + t.ReadGetFrame(Wrap32(p));
      p = s.WalkCursor;
    } else if (t.Word(p) == OP_ADD) {
      a = t.RebuildExpression(Wrap32(p));
      p = static_cast<int64_t>(s.WalkCursor) + 4;
      CountDown(s, -1);
    } else {
      down(1);
      if (!PushText(s, t.Word(p), v, &a)) {
        a = "ERR => " + t.Key(p);
        result = false;
      }
    }
    args.push_back(std::move(a));
    down(1);
  }
  std::string joined;
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (it != args.rbegin()) joined += ",";
    joined += *it;
  }
  InsertLine(t, text + joined + ");");
  s.WalkCursor = Wrap32(p);
  return result;
}

}  // namespace quorvel
