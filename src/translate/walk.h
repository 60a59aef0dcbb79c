// The state of the backward walk over a file's scripts: the cursor, the
// indent, the innermost open block, the head's argument names, and the lines
// it inserts. The driver owns one Walk for a translation; the statement
// forms read the file through it and move its cursor.
#pragma once

#include <cstdint>
#include <string>

#include "cob/cob_file.h"
#include "cob/line_list.h"

namespace quorvel {

// Where the walk stands: the byte offset of the word it has reached, and
// the code-area index it counts for that word. They move together, word by
// word; only the driver sets them apart (each script's walk starts at the
// script's end while the count goes on from the script walked before it).
struct WalkCursor {
  int32_t offset = 0;
  int32_t word = 0;

  void Down(int64_t words) {
    offset = Wrap32(static_cast<int64_t>(offset) - 4 * words);
    word = Wrap32(static_cast<int64_t>(word) - words);
  }
  void Up(int64_t words) { Down(-words); }

  bool operator==(const WalkCursor&) const = default;
};

// What one step of the walk did.
enum class Step {
  Translated,    // a statement's line is in and the cursor is below the statement
  ClosedBlocks,  // only the braces of blocks ending here went in; the word is taken again
  PassOver,      // the driver steps one word down: no statement begins at this word, or
                 // one was translated whose operand did not fit, and one more word goes
};

struct Walk {
  Walk(const CobFile& file, LineList& lines)
      : file(file), lines(lines), branchCursor(static_cast<int32_t>(file.BranchTargets().size()) - 1) {}

  const CobFile& file;
  LineList& lines;  // every line goes on top
  WalkCursor cursor;
  std::string indent;  // the tabs before every line inserted
  // The innermost block not yet closed: its index in the file's branch
  // targets; below 0 when none is open. Only ever lowered.
  int32_t branchCursor;
  bool firstStep = true;  // the step at the script's last word
  std::string argumentList;
  int32_t argumentCount = 0;

  int32_t Word(int64_t offset) const { return file.Word(offset); }
  void Insert(const std::string& text) {
    // One allocation for the line: the indent and the text are joined in place.
    std::string line;
    line.reserve(indent.size() + text.size());
    line += indent;
    line += text;
    lines.push_front(std::move(line));
  }
  // The same for a text the caller gives up: the indent goes in front of it
  // in place when it has the room.
  void Insert(std::string&& text) {
    if (text.capacity() < text.size() + indent.size()) {
      Insert(static_cast<const std::string&>(text));
      return;
    }
    text.insert(0, indent);
    lines.push_front(std::move(text));
  }
  // True when a block ends at the word the cursor has reached.
  bool BlockEndsHere() const {
    return branchCursor >= 0 &&
           file.BranchTargets()[static_cast<size_t>(branchCursor)] == Wrap32(static_cast<int64_t>(cursor.word) + 1);
  }
};

// One step of the walk at the word under the cursor: the blocks that end
// there are closed, or the statement whose opcode word it is is translated.
Step TranslateStatement(Walk& walk);

}  // namespace quorvel
