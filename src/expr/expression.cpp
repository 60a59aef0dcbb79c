// The expression reader: the stack code of one value, read backwards from
// its last word, back into infix text. It is a pattern reader for the shapes
// compiled scripts use; where a word does not fit, it writes an error mark
// with the word's key and goes on.
#include "expr/reader.h"
#include "expr/text_builder.h"

namespace quorvel {

namespace {

// The sixteen two-operand operators; nullptr for any other word.
const char* OperatorText(int32_t word) {
  switch (word) {
    case OP_ADD: return " + ";
    case OP_SUB: return " - ";
    case OP_MUL: return " * ";
    case OP_DIV: return " / ";
    case OP_BITWISE_AND: return " & ";
    case OP_BITWISE_OR: return " | ";
    case OP_BITWISE_XOR: return " ^ ";
    case OP_LESS: return " < ";
    case OP_LESS_EQUAL: return " <= ";
    case OP_GREATER: return " > ";
    case OP_GREATER_EQUAL: return " >= ";
    case OP_EQUAL: return " == ";
    case OP_NOT_EQUAL: return " != ";
    case OP_AND: return " && ";
    case OP_OR: return " || ";
    case OP_XOR: return " ^^ ";
    default: return nullptr;
  }
}

std::string Marker(const std::string& key) { return " err(" + key + ") "; }

}  // namespace

std::string Translator::RebuildExpression(int32_t offset) {
  TranslatorState& s = state_;
  ExpressionReader r{*this, offset};
  TextBuilder result;
  std::string pending;
  int level = 0;
  bool chain = true;
  // Set when the equality tail has just taken an equality's right operand,
  // so that the next cycle's operand is that equality's left one.
  bool afterTail = false;
  int32_t v = 0;
  std::string form;

  // Reads the push whose value is v and whose opcode word is at the cursor.
  auto operand = [&](std::string* text) { return PushText(s, r.Opcode(), v, text); };
  // "Step back, v; step back, K": one push taken as an operand.
  auto readPush = [&](std::string* text) {
    r.Back();
    v = r.Value();
    r.Back();
    return operand(text);
  };
  // An equality of two pushes at the cursor: " == " and both operands.
  auto equalityOfPushes = [&] {
    pending = " == ";
    if (readPush(&form)) pending += form + " ";
    else result.Append(Marker(r.KeyHere()));
    if (readPush(&form)) pending = form + pending;
    else result.Append(Marker(r.KeyHere()));
  };

  // The top word.
  const int32_t top = r.Opcode();
  if (const char* text = OperatorText(top)) {
    result.Append(text);
  } else if (top == OP_NOT) {
    result.Append(" !");
  } else if (top == OP_RAND) {
    result.Append(r.RandPair());
    r.Back();
    s.WalkCursor = Wrap32(r.c);
    return result.Str();
  } else if (top == OP_GET_UNIT_VALUE) {
    result.Append(r.UnitValueRead());
    r.Back();
    s.WalkCursor = Wrap32(r.c);
    return result.Str();
  } else if (top == OP_GET) {
    // The frame read leaves WalkCursor on the frame's first word.
    result.Append("GET " + ReadGetFrame(Wrap32(r.c)));
    return result.Str();
  } else {
    // A single operand.
    v = r.Value();
    r.Back();
    if (operand(&form)) {
      result.Append(form + " ");
    } else if (r.Opcode() == OP_GET_UNIT_VALUE) {
      result.Prepend("GET " + Slot(s.UnitValueNames, Word(r.c - 4)));
      r.Back();
      r.Back();
      r.Back();
    } else {
      result.Append(Marker(r.KeyHere()));
    }
    s.WalkCursor = Wrap32(r.c);
    return result.Str();
  }

  // The chain: one operator and its right operand per cycle, from the top
  // operator down its left side.
  while (true) {
    ++level;
    r.Back();
    v = r.Value();
    int32_t x = r.Opcode();

    // The fixed shape x && (a == b || c == d).
    if (x == OP_OR) {
      r.Back();
      v = r.Value();
      x = r.Opcode();
      if (x == OP_EQUAL) {
        equalityOfPushes();
        pending = " || " + pending;
        r.Back();
        x = r.Opcode();
        if (x == OP_EQUAL) {
          if (readPush(&form)) pending = form + pending;
          else result.Append(Marker(r.KeyHere()));
          pending = " == " + pending;
          if (readPush(&form)) pending = form + pending;
          else result.Append(Marker(r.KeyHere()));
          pending = "(" + pending + ")";
          result.Append(pending);
          r.Back();
          v = r.Value();
          r.Back();
          if (operand(&form)) pending = "(" + form + ") ";
          else pending += Marker(r.KeyHere());
          result.Prepend(pending);
          r.Back();
          s.WalkCursor = Wrap32(r.c);
          return result.Str();
        }
        // Not the fixed shape after all: on with the cursor on this word.
      }
    }

    // A NOT before the operand.
    if (r.Opcode() == OP_NOT) {
      result.Append("!");
      r.Back();
      v = r.Value();
    }

    // The right operand.
    if (r.Opcode() == OP_EQUAL) {
      equalityOfPushes();
    } else if (r.Opcode() == OP_GET) {
      const std::string get = " GET " + ReadGetFrame(Wrap32(r.c));
      r.c = s.WalkCursor;
      if (level == 1) result.Append(get);
      else result.Prepend(get);
    } else {
      r.Back();
      const bool push = operand(&form);
      if (level == 1) {
        if (push) pending += form + " ";
        else result.Append(Marker(r.KeyHere()));
      } else if (afterTail) {
        // The left operand of an equality whose right operand the tail took:
        // the closing step or the next cycle reads it.
        r.GiveBackTwo();
      } else {
        if (push) pending += form;
        else r.GiveBackTwo();
      }
    }
    afterTail = false;

    // Join.
    if (level == 1) result.Append(pending);
    else result.Prepend(pending);
    pending.clear();

    // The next word: another operator goes on with the chain.
    r.Back();
    const int32_t k = r.Opcode();
    if (const char* text = OperatorText(k)) {
      pending = text;
    } else {
      chain = false;
      if (k == OP_NOT) {
        pending = "!";
        r.Back();
      }
      // The leftmost operand ends the chain.
      if (k == OP_RAND) {
        result.Prepend(r.RandPair());
      } else if (r.Opcode() == OP_GET) {
        result.Prepend("GET " + ReadGetFrame(Wrap32(r.c)));
        r.c = s.WalkCursor;
      } else if (k == OP_GET_UNIT_VALUE) {
        result.Prepend(r.UnitValueRead());
      } else {
        v = r.Value();
        r.Back();
        if (operand(&form)) result.Prepend(form);
        else result.Append(Marker(r.KeyHere()));
        if (!pending.empty()) result.Prepend(pending);
      }
    }

    // The equality tail: the right operand of an equality met as the next
    // operator; its left operand is read by the next cycle.
    if (r.Opcode() == OP_EQUAL) {
      r.Back();
      v = r.Value();
      r.Back();
      if (operand(&form)) pending += form + " ";
      else result.Append(Marker(r.KeyHere()));
      afterTail = true;
    }

    if (!chain) break;
  }
  r.Back();
  s.WalkCursor = Wrap32(r.c);
  return result.Str();
}

}  // namespace quorvel
