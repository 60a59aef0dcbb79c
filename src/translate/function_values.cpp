// The GET frame: a function number and four argument slots, each a push,
// below the OP_GET word.
#include "cob/fixed_tables.h"
#include "translate/expression.h"
#include "translate/marks.h"
#include "translate/operands.h"

namespace quorvel {

// Words, from the OP_GET word g down: g-4/g-8 argument 4 (value, push word),
// g-12/g-16 argument 3, g-20/g-24 argument 2, g-28/g-32 argument 1, g-36/g-40
// the function number.
std::string ReadGetFrame(const CobFile& file, WalkCursor& cursor) {
  const int64_t at = cursor.offset;
  const int32_t function = file.Word(at - 36);
  cursor.Down(10);

  // A constant argument names a piece.
  auto argument = [&](int k) {
    const int32_t v = file.Word(at - 36 + 8 * k);
    const int32_t push = file.Word(at - 40 + 8 * k);
    if (push == OP_PUSH_CONSTANT) return Slot(file.PieceNames(), static_cast<int64_t>(v) + 1);
    if (push == OP_PUSH_LOCAL) return LocalName(v);
    if (push == OP_PUSH_STATIC) return Slot(file.StaticVarNames(), v);
    return Mark(marks::kGetArgument, push);
  };

  // The first argument is always written; a 0 ends the list, a negative
  // slot is passed over.
  std::string frame = Slot(FixedTables().unitValues, function) + "(" + argument(1);
  for (int k = 2; k <= 4; ++k) {
    const int32_t v = file.Word(at - 36 + 8 * k);
    if (v == 0) break;
    if (v < 0) continue;
    frame += ',';
    frame += argument(k);
  }
  return frame + ")";
}

}  // namespace quorvel
