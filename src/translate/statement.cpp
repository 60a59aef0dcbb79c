// One step of the backward walk: closes the blocks that end at the word,
// or translates the statement whose opcode word it is.
#include "translate/forms.h"

namespace quorvel {

namespace {

// True when a block ends at the word the walk has reached.
bool BlockEndsHere(const TranslatorState& s) {
  return s.BranchCursor >= 0 &&
         s.BranchTargets[static_cast<size_t>(s.BranchCursor)] == Wrap32(static_cast<int64_t>(s.WordCounter) + 1);
}

// Closes one block: its brace one tab deeper than the lines after it.
void CloseBlock(Translator& t) {
  TranslatorState& s = t.State();
  --s.BranchCursor;
  s.Indent += '\t';
  InsertLine(t, "}");
}

}  // namespace

bool TranslateReturn(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  if (t.Key(static_cast<int64_t>(cursor) - 4) == kZeroKey) {
    // A return of 0 prints only when it is the last word of a block.
    if (BlockEndsHere(s)) {
      CloseBlock(t);
      InsertLine(t, "RETURN ( 0 );");
    }
  } else {
    if (s.FirstStepDone == 1) {
      s.Indent += s.IndentUnit;
      InsertLine(t, "}");
    }
    InsertLine(t, "RETURN ( TRUE );");
  }
  s.WalkCursor = Wrap32(static_cast<int64_t>(cursor) - 12);
  if (BlockEndsHere(s)) CloseBlock(t);
  CountDown(s, 3);
  return true;
}

bool TranslateCreateLocal(Translator& t, int32_t cursor) {
  TranslatorState& s = t.State();
  s.ArgumentList += (s.ArgumentList.empty() ? "var" : ",var") + Hex(static_cast<uint32_t>(s.ArgumentCount), 2);
  ++s.ArgumentCount;
  s.WalkCursor = Wrap32(static_cast<int64_t>(cursor) - 4);
  CountDown(s, 1);
  return true;
}

bool Translator::TranslateStatement(const std::string& key, int32_t cursor) {
  int32_t op = 0;
  const bool isKey = ParseHexKey(key, &op);

  if (BlockEndsHere(state_) && !(isKey && op == OP_RETURN)) {
    do CloseBlock(*this);
    while (BlockEndsHere(state_));
    return true;
  }
  if (!isKey) return false;

  switch (op) {
    case OP_RETURN: return TranslateReturn(*this, cursor);
    case OP_JUMP_IF_FALSE: return TranslateJumpIfFalse(*this, cursor);
    case OP_CREATE_LOCAL: return TranslateCreateLocal(*this, cursor);
    case OP_POP_LOCAL: return TranslatePopLocal(*this, cursor);
    case OP_POP_STATIC: return TranslatePopStatic(*this, cursor);
    case OP_MOVE:
    case OP_MOVE_NOW: return TranslateMove(*this, op, cursor);
    case OP_TURN:
    case OP_TURN_NOW: return TranslateTurn(*this, op, cursor);
    case OP_SPIN: return TranslateSpin(*this, cursor);
    case OP_STOP_SPIN: return TranslateStopSpin(*this, cursor);
    case OP_WAIT_FOR_TURN:
    case OP_WAIT_FOR_MOVE: return TranslateWait(*this, op, cursor);
    case OP_SHOW:
    case OP_HIDE:
    case OP_CACHE:
    case OP_DONT_CACHE:
    case OP_SHADE:
    case OP_DONT_SHADE: return TranslatePieceCommand(*this, op, cursor);
    case OP_SLEEP: return TranslateSleep(*this, cursor);
    case OP_SIGNAL:
    case OP_SET_SIGNAL_MASK: return TranslateSignal(*this, op, cursor);
    case OP_EMIT_SFX: return TranslateEmitSfx(*this, cursor);
    case OP_EXPLODE: return TranslateExplode(*this, cursor);
    case OP_SET: return TranslateSet(*this, cursor);
    case OP_ATTACH_UNIT: return TranslateAttachUnit(*this, cursor);
    case OP_DROP_UNIT: return TranslateDropUnit(*this, cursor);
    case OP_START_SCRIPT:
    case OP_CALL_SCRIPT: return TranslateScriptCall(*this, op, cursor);
    default: return false;
  }
}

}  // namespace quorvel
