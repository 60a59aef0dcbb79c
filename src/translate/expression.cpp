// The expression reader: the stack code of one value, read backwards from
// its last word, back into infix text. It is a pattern reader for the shapes
// compiled scripts use, one reader per shape below; where a word does not
// fit, it writes an error mark with the word's key and goes on.
//
// The word sequences heading each reader are in file order, a push being
// its two words "push v"; the reader meets them last first.
#include "translate/expression.h"

#include "cob/fixed_tables.h"
#include "translate/marks.h"
#include "translate/operands.h"
#include "translate/text_builder.h"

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

// One expression being read. The chain of operators runs down the left side
// of the expression, one operator and its right operand per cycle; the
// first cycle's text goes after what the result holds, every later one's in
// front of it. `pending` holds a part that waits to be joined.
class Rebuilder {
 public:
  Rebuilder(const CobFile& file, WalkCursor& cursor) : file_(file), cursor_(cursor) {}

  std::string Read() {
    if (TopWord()) {
      while (Cycle()) {
      }
    }
    return result_.Str();
  }

 private:
  int32_t Here() const { return file_.Word(cursor_.offset); }
  int32_t Below() const { return file_.Word(static_cast<int64_t>(cursor_.offset) - 4); }
  void Back() { cursor_.Down(1); }
  // Takes the value word under the cursor as the value of the next push.
  void TakeValue() { value_ = Here(); }
  // The text of a push whose value was taken last and whose opcode word is
  // under the cursor; false when it is no push word.
  bool Operand(std::string* text) const {
    std::optional<std::string> pushed = PushText(file_, Here(), value_);
    if (pushed) *text = std::move(*pushed);
    return pushed.has_value();
  }
  std::string MarkHere() const { return Mark(marks::kExpression, Here()); }

  // `push v`, its value word under the cursor first: one operand, the cursor
  // ending on its push word.
  bool ReadPush(std::string* text) {
    Back();
    TakeValue();
    Back();
    return Operand(text);
  }

  // The expression's last word. False when the whole expression was read:
  // a single operand or a function value.
  bool TopWord() {
    const int32_t top = Here();
    if (const char* text = OperatorText(top)) {
      result_.Append(text);
      return true;
    }
    if (top == OP_NOT) {
      result_.Append(" !");
      return true;
    }
    if (top == OP_RAND) {
      result_.Append(RandPair());
      Back();
    } else if (top == OP_GET_UNIT_VALUE) {
      result_.Append(UnitValueRead());
      Back();
    } else if (top == OP_GET) {
      // The frame read leaves the cursor on the frame's first word.
      result_.Append("GET " + ReadGetFrame(file_, cursor_));
    } else {
      SingleOperand();
    }
    return false;
  }

  // `push v`, or `push n GET_UNIT_VALUE v`: the operand text and a blank,
  // or the unit-value read (the word v unread). The cursor ends on the
  // push word.
  void SingleOperand() {
    std::string text;
    TakeValue();
    Back();
    if (Operand(&text)) {
      result_.Append(text + " ");
    } else if (Here() == OP_GET_UNIT_VALUE) {
      result_.Prepend("GET " + Slot(FixedTables().unitValues, Below()));
      Back();
      Back();
      Back();
    } else {
      result_.Append(MarkHere());
    }
  }

  // `push a push b RAND`, the cursor on RAND: "RAND (a,b) "; the cursor ends
  // on the first bound's push word.
  std::string RandPair() {
    std::string operand;
    Back();
    TakeValue();
    Back();
    std::string text = Operand(&operand) ? operand + ") " : Mark(marks::kRand, Here());
    Back();
    TakeValue();
    Back();
    return Operand(&operand) ? "RAND (" + operand + "," + text : Mark(marks::kRand, Here());
  }

  // `push n GET_UNIT_VALUE`, the cursor on GET_UNIT_VALUE: "GET " and the
  // name of unit value n; the cursor ends on the push word.
  std::string UnitValueRead() {
    const std::string text = "GET " + Slot(FixedTables().unitValues, Below());
    Back();
    Back();
    return text;
  }

  // One operator of the chain and its right operand, the cursor on the
  // operator; then the word below decides: another operator goes on with
  // the chain, anything else is the leftmost operand. False when the
  // expression has been read.
  bool Cycle() {
    ++level_;
    Back();
    TakeValue();
    if (Here() == OP_OR && OrOfEqualities()) return false;
    if (Here() == OP_NOT) {
      result_.Append("!");
      Back();
      TakeValue();
    }
    RightOperand();
    afterTail_ = false;
    if (level_ == 1)
      result_.Append(pending_);
    else
      result_.Prepend(pending_);
    pending_.clear();

    Back();
    const bool chain = NextWord();
    EqualityTail();
    if (!chain) Back();
    return chain;
  }

  // `push a push b EQUAL push c push d EQUAL OR`, the right operand of the
  // operator above it, with the operator's left operand `push x` below:
  // "(x) " in front and "(a == b || c == d )" after the result; the cursor
  // ends below x. False, with the cursor where the shape broke off (the OR
  // consumed), when the words are not this shape.
  bool OrOfEqualities() {
    Back();
    TakeValue();
    if (Here() != OP_EQUAL) return false;
    EqualityOfPushes();
    pending_ = " || " + pending_;
    Back();
    // Not the shape after all: the value taken last stays, for the next read.
    if (Here() != OP_EQUAL) return false;
    std::string text;
    if (ReadPush(&text))
      pending_ = text + pending_;
    else
      result_.Append(MarkHere());
    pending_ = " == " + pending_;
    if (ReadPush(&text))
      pending_ = text + pending_;
    else
      result_.Append(MarkHere());
    result_.Append("(" + pending_ + ")");
    Back();
    TakeValue();
    Back();
    pending_ = Operand(&text) ? "(" + text + ") " : "(" + pending_ + ")" + MarkHere();
    result_.Prepend(pending_);
    Back();
    return true;
  }

  // `push a push b EQUAL`, the cursor on EQUAL: "a == b " waits to be
  // joined; a push that is not one is marked in the result instead.
  void EqualityOfPushes() {
    std::string text;
    pending_ = " == ";
    if (ReadPush(&text))
      pending_ += text + " ";
    else
      result_.Append(MarkHere());
    if (ReadPush(&text))
      pending_ = text + pending_;
    else
      result_.Append(MarkHere());
  }

  // The right operand of the cycle's operator, its last word under the
  // cursor: an equality of two pushes, a GET frame, or `push v` (whose value
  // was taken). Past the first cycle a push joins without a blank, and what
  // is no push (or the left operand of an equality the tail has begun) is
  // given back, two words, for the next read.
  void RightOperand() {
    if (Here() == OP_EQUAL) {
      EqualityOfPushes();
      return;
    }
    if (Here() == OP_GET) {
      const std::string get = " GET " + ReadGetFrame(file_, cursor_);
      if (level_ == 1)
        result_.Append(get);
      else
        result_.Prepend(get);
      return;
    }
    Back();
    std::string text;
    const bool push = Operand(&text);
    if (level_ == 1) {
      if (push)
        pending_ += text + " ";
      else
        result_.Append(MarkHere());
    } else if (afterTail_ || !push) {
      cursor_.Up(2);
    } else {
      pending_ += text;
    }
  }

  // The word below a right operand, under the cursor: an operator goes on
  // with the chain (true); else the chain ends with the leftmost operand:
  // [NOT] and `push a push b RAND`, a GET frame, `push n GET_UNIT_VALUE` or
  // `push x`.
  bool NextWord() {
    const int32_t k = Here();
    if (const char* text = OperatorText(k)) {
      pending_ = text;
      return true;
    }
    if (k == OP_NOT) {
      pending_.assign(1, '!');  // not = "!": GCC 12 at -O3 warns of a false overlap there
      Back();
    }
    if (k == OP_RAND) {
      result_.Prepend(RandPair());
    } else if (Here() == OP_GET) {
      result_.Prepend("GET " + ReadGetFrame(file_, cursor_));
    } else if (k == OP_GET_UNIT_VALUE) {
      result_.Prepend(UnitValueRead());
    } else {
      std::string text;
      TakeValue();
      Back();
      if (Operand(&text))
        result_.Prepend(text);
      else
        result_.Append(MarkHere());
      if (!pending_.empty()) result_.Prepend(pending_);
    }
    return false;
  }

  // `push b EQUAL` under the cursor, met where the next operator or the
  // leftmost operand was expected: b is the right operand of an equality
  // whose left operand the next cycle reads.
  void EqualityTail() {
    if (Here() != OP_EQUAL) return;
    std::string text;
    if (ReadPush(&text))
      pending_ += text + " ";
    else
      result_.Append(MarkHere());
    afterTail_ = true;
  }

  const CobFile& file_;
  WalkCursor& cursor_;
  int32_t value_ = 0;  // the value word taken last
  TextBuilder result_;
  std::string pending_;
  int level_ = 0;
  // Set when the equality tail has just taken an equality's right operand,
  // so that the next cycle's operand is that equality's left one.
  bool afterTail_ = false;
};

}  // namespace

std::string RebuildExpression(const CobFile& file, WalkCursor& cursor) { return Rebuilder(file, cursor).Read(); }

}  // namespace quorvel
