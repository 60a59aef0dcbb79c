// The syntax tree of a BOS program. Nodes live in flat arrays and refer to
// each other by index, so that no input, however deep, is torn down by
// recursion. Names are resolved while parsing (locals, statics, pieces,
// sounds); script names are resolved once every script is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/source.h"

namespace quorvel::compiler {

inline constexpr uint32_t kNoNode = UINT32_MAX;

enum class ExprKind : uint8_t {
  Constant,      // value
  Local,         // value: the local's number
  Static,        // value: the static variable's number
  Binary,        // opcode: the operator's opcode; left, right
  Not,           // left: the operand
  Rand,          // left, right: the bounds
  GetUnitValue,  // left: the value's number
  Get,           // left: the function's number; args: up to four values
};

struct Expr {
  ExprKind kind = ExprKind::Constant;
  int32_t value = 0;  // Constant, Local, Static; the opcode of Binary
  uint32_t left = kNoNode;
  uint32_t right = kNoNode;
  uint32_t firstArg = 0;  // Get: its arguments in Program::lists
  uint32_t argCount = 0;
  SourcePos pos;
};

enum class StmtKind : uint8_t {
  Block,         // list: the statements
  Locals,        // count: local variables declared here
  Assign,        // opcode: OP_POP_LOCAL or OP_POP_STATIC; index; value
  If,            // value: the condition; body, elseBody (kNoNode without else)
  While,         // value: the condition; body
  Return,        // value (kNoNode: no value)
  ValueCommand,  // opcode: SLEEP, SIGNAL, SET_SIGNAL_MASK, DROP_UNIT; value
  Call,          // opcode: START_SCRIPT or CALL_SCRIPT; index: the script reference; list: arguments
  Motion,        // opcode: MOVE, TURN, MOVE_NOW, TURN_NOW; piece, axis; value: target; extra: speed
  Spin,          // piece, axis; value: speed; extra: acceleration (kNoNode: none)
  StopSpin,      // piece, axis; value: deceleration (kNoNode: none)
  Wait,          // opcode: WAIT_FOR_TURN or WAIT_FOR_MOVE; piece, axis
  PieceCommand,  // opcode: SHOW, HIDE, CACHE, DONT_CACHE, SHADE, DONT_SHADE; piece
  PieceValue,    // opcode: EMIT_SFX or EXPLODE; piece; value
  Set,           // value: what is set; extra: the new value
  AttachUnit,    // value: the unit; extra: the piece
  PlaySound,     // index: the sound's number; value: its attribute
  Empty,         // a lone ';'
};

struct Stmt {
  StmtKind kind = StmtKind::Empty;
  int32_t opcode = 0;
  int32_t index = 0;  // variable number, script reference
  int32_t piece = 0;
  int32_t axis = 0;
  uint32_t value = kNoNode;  // expressions
  uint32_t extra = kNoNode;
  uint32_t body = kNoNode;  // statements
  uint32_t elseBody = kNoNode;
  uint32_t firstItem = 0;  // Block: statements, Call: arguments, in Program::lists
  uint32_t itemCount = 0;
  SourcePos pos;
};

struct Script {
  std::string name;
  SourcePos pos;
  SourcePos end;  // its closing '}'
  uint32_t argCount = 0;
  uint32_t body = kNoNode;  // a Block
};

// A script named by start-script or call-script, found by name later.
struct ScriptRef {
  std::string name;
  SourcePos pos;
};

// The words from `word` on, up to the next place, come from `pos`.
struct CodePlace {
  int32_t word;
  SourcePos pos;
};

// A name that nothing of the source defines and the engine does: the
// compiler took the engine's value (compiler/engine_names.h). Where it is
// first used, and every script that uses it.
struct EngineNameUse {
  std::string name;
  int32_t value = 0;
  SourcePos pos;
  std::vector<std::string> scripts;
};

struct Program {
  std::vector<std::string> pieces;
  std::vector<std::string> statics;
  // The sounds that play-sound names, in the order of their first use,
  // spelled as first written.
  std::vector<std::string> sounds;
  std::vector<Script> scripts;
  std::vector<ScriptRef> scriptRefs;
  std::vector<Expr> exprs;
  std::vector<Stmt> stmts;
  std::vector<uint32_t> lists;  // runs of node indices
  std::vector<EngineNameUse> engineNames;

  // Empties every list, keeping their room for the next source.
  void Clear() {
    pieces.clear();
    statics.clear();
    sounds.clear();
    scripts.clear();
    scriptRefs.clear();
    exprs.clear();
    stmts.clear();
    lists.clear();
    engineNames.clear();
  }
};

}  // namespace quorvel::compiler
