// How deep a BOS text may nest, for both sides of it: the compiler refuses
// deeper statements, and the structured text never writes deeper blocks, so
// that every text it writes compiles. Real scripts stay below ten levels;
// the limit keeps the recursion of reading, printing and parsing within a
// small stack (the page's included).
#pragma once

namespace quorvel::compiler {

// The bodies of if, else and while and the bare blocks, each one level, that
// may stand around a statement (the script's body is level 0): 256 nested
// ifs compile, 257 do not. The compiler's expressions nest as deep at most.
inline constexpr int kMaxNesting = 256;

}  // namespace quorvel::compiler
