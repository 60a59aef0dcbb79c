// One step of the backward walk: closes the blocks that end at the word,
// or translates the statement whose opcode word it is.
#include "translate/forms.h"

namespace quorvel {

namespace {

// Closes one block: its brace one tab deeper than the lines after it.
void CloseBlock(Walk& walk) {
  --walk.branchCursor;
  walk.indent += '\t';
  walk.Insert("}");
}

}  // namespace

// Layout: push (W-2, W-1), W = RETURN. The three words go whatever they hold.
Step TranslateReturn(Walk& walk) {
  if (walk.Word(static_cast<int64_t>(walk.cursor.offset) - 4) == 0) {
    // A return of 0 prints only when it is the last word of a block.
    if (walk.BlockEndsHere()) {
      CloseBlock(walk);
      walk.Insert("RETURN ( 0 );");
    }
  } else {
    if (!walk.firstStep) {
      walk.indent += '\t';
      walk.Insert("}");
    }
    walk.Insert("RETURN ( TRUE );");
  }
  // The block test still counts the RETURN word itself.
  if (walk.BlockEndsHere()) CloseBlock(walk);
  walk.cursor.Down(3);
  return Step::Translated;
}

// Each local-variable creation word names one more argument of the head.
Step TranslateCreateLocal(Walk& walk) {
  walk.argumentList += (walk.argumentList.empty() ? "var" : ",var") + Hex(static_cast<uint32_t>(walk.argumentCount), 2);
  ++walk.argumentCount;
  walk.cursor.Down(1);
  return Step::Translated;
}

Step TranslateStatement(Walk& walk) {
  const int32_t op = walk.Word(walk.cursor.offset);
  if (walk.BlockEndsHere() && op != OP_RETURN) {
    do CloseBlock(walk);
    while (walk.BlockEndsHere());
    return Step::ClosedBlocks;
  }

  switch (op) {
    case OP_RETURN: return TranslateReturn(walk);
    case OP_JUMP_IF_FALSE: return TranslateJumpIfFalse(walk);
    case OP_CREATE_LOCAL: return TranslateCreateLocal(walk);
    case OP_POP_LOCAL: return TranslatePopLocal(walk);
    case OP_POP_STATIC: return TranslatePopStatic(walk);
    case OP_MOVE:
    case OP_MOVE_NOW: return TranslateMove(walk, op);
    case OP_TURN:
    case OP_TURN_NOW: return TranslateTurn(walk, op);
    case OP_SPIN: return TranslateSpin(walk);
    case OP_STOP_SPIN: return TranslateStopSpin(walk);
    case OP_WAIT_FOR_TURN:
    case OP_WAIT_FOR_MOVE: return TranslateWait(walk, op);
    case OP_SHOW:
    case OP_HIDE:
    case OP_CACHE:
    case OP_DONT_CACHE:
    case OP_SHADE:
    case OP_DONT_SHADE: return TranslatePieceCommand(walk, op);
    case OP_SLEEP: return TranslateSleep(walk);
    case OP_SIGNAL:
    case OP_SET_SIGNAL_MASK: return TranslateSignal(walk, op);
    case OP_EMIT_SFX: return TranslateEmitSfx(walk);
    case OP_EXPLODE: return TranslateExplode(walk);
    case OP_SET: return TranslateSet(walk);
    case OP_ATTACH_UNIT: return TranslateAttachUnit(walk);
    case OP_DROP_UNIT: return TranslateDropUnit(walk);
    case OP_START_SCRIPT:
    case OP_CALL_SCRIPT: return TranslateScriptCall(walk, op);
    default: return Step::PassOver;
  }
}

}  // namespace quorvel
