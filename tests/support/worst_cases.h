// Files built to cost the translation as much as a file can: the
// benchmarks time them, and the page's tests check that the page stays
// usable while one is translated.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::test {

// Blocks nested `depth` deep, every IF ending where the script ends: one
// word closes them all, and the text grows with the square of the depth.
std::vector<uint8_t> NestedBlocksCob(int depth);
// `count` branch targets in descending file order: the sort's worst case.
std::vector<uint8_t> DescendingTargetsCob(int count);
// One assignment whose value is a chain of `length` additions.
std::vector<uint8_t> LongOperatorChainCob(int length);

// `count` scripts of a statement each (`show base;`): a file whose cost
// should grow with its size, however many scripts it has.
std::vector<uint8_t> ManyScriptsCob(int count);

// The nested blocks as deep as fits in 131,072 bytes: a translation that
// stops at the text budget, after tens of megabytes of text.
std::vector<uint8_t> WorstCaseCob();

}  // namespace quorvel::test
