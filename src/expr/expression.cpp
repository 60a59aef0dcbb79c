// The expression reader: the stack code of one value, read backwards from
// its last word, back into infix text. It is a pattern reader for the shapes
// compiled scripts use; where a word does not fit, it writes an error mark
// with the word's key and goes on.
#include "cob/fixed_tables.h"
#include "expr/operands.h"
#include "expr/reader.h"
#include "expr/text_builder.h"
#include "translate/marks.h"

namespace quorvel {

namespace {

// The reading position: the walk's cursor, moved a word at a time.
struct ExpressionReader {
  const CobFile& file;
  WalkCursor& cursor;

  void Back() { cursor.Down(1); }
  void GiveBackTwo() { cursor.Up(2); }
  int32_t Value() const { return file.Word(cursor.offset); }
  int32_t Opcode() const { return file.Word(cursor.offset); }
  int32_t Below() const { return file.Word(static_cast<int64_t>(cursor.offset) - 4); }

  std::string RandPair();
  std::string UnitValueRead();
};

// With the cursor on OP_RAND: the pair's text; the cursor ends on the first
// bound's push word, four words down.
std::string ExpressionReader::RandPair() {
  Back();
  int32_t v = Value();
  Back();
  std::string operand;
  std::string text = PushText(file, Opcode(), v, &operand) ? operand + ") " : Mark(marks::kRand, Opcode());
  Back();
  v = Value();
  Back();
  if (PushText(file, Opcode(), v, &operand))
    text = "RAND (" + operand + "," + text;
  else
    text = Mark(marks::kRand, Opcode());
  return text;
}

// With the cursor on OP_GET_UNIT_VALUE: "GET " + the name; the cursor ends
// on the number's push word, two words down.
std::string ExpressionReader::UnitValueRead() {
  const std::string text = "GET " + Slot(FixedTables().unitValues, Below());
  Back();
  Back();
  return text;
}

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

std::string Marker(int32_t word) { return Mark(marks::kExpression, word); }

}  // namespace

std::string RebuildExpression(const CobFile& file, WalkCursor& cursor) {
  ExpressionReader r{file, cursor};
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
  auto operand = [&](std::string* text) { return PushText(file, r.Opcode(), v, text); };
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
    else result.Append(Marker(r.Opcode()));
    if (readPush(&form)) pending = form + pending;
    else result.Append(Marker(r.Opcode()));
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
    return result.Str();
  } else if (top == OP_GET_UNIT_VALUE) {
    result.Append(r.UnitValueRead());
    r.Back();
    return result.Str();
  } else if (top == OP_GET) {
    // The frame read leaves the cursor on the frame's first word.
    result.Append("GET " + ReadGetFrame(file, cursor));
    return result.Str();
  } else {
    // A single operand.
    v = r.Value();
    r.Back();
    if (operand(&form)) {
      result.Append(form + " ");
    } else if (r.Opcode() == OP_GET_UNIT_VALUE) {
      result.Prepend("GET " + Slot(FixedTables().unitValues, r.Below()));
      r.Back();
      r.Back();
      r.Back();
    } else {
      result.Append(Marker(r.Opcode()));
    }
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
          else result.Append(Marker(r.Opcode()));
          pending = " == " + pending;
          if (readPush(&form)) pending = form + pending;
          else result.Append(Marker(r.Opcode()));
          pending = "(" + pending + ")";
          result.Append(pending);
          r.Back();
          v = r.Value();
          r.Back();
          if (operand(&form)) pending = "(" + form + ") ";
          else pending += Marker(r.Opcode());
          result.Prepend(pending);
          r.Back();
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
      const std::string get = " GET " + ReadGetFrame(file, cursor);
      if (level == 1) result.Append(get);
      else result.Prepend(get);
    } else {
      r.Back();
      const bool push = operand(&form);
      if (level == 1) {
        if (push) pending += form + " ";
        else result.Append(Marker(r.Opcode()));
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
        result.Prepend("GET " + ReadGetFrame(file, cursor));
      } else if (k == OP_GET_UNIT_VALUE) {
        result.Prepend(r.UnitValueRead());
      } else {
        v = r.Value();
        r.Back();
        if (operand(&form)) result.Prepend(form);
        else result.Append(Marker(r.Opcode()));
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
      else result.Append(Marker(r.Opcode()));
      afterTail = true;
    }

    if (!chain) break;
  }
  r.Back();
  return result.Str();
}

}  // namespace quorvel
