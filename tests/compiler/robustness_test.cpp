// Inputs far outside what modders write end with a file or an error, within
// bounds: no recursion follows their depth, no expansion their growth.
#include <gtest/gtest.h>

#include <random>

#include "compile_support.h"

namespace quorvel::test {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(CompileRobustness, LongRunsTakeNoStack) {
  const struct {
    const char* name;
    std::string value;
    size_t valueWords;  // the script is these, a POP_STATIC and a return of 0
  } cases[] = {
      // A sum of 100,001 terms nests 100,000 deep on its left.
      {"a long sum", "1" + Repeat(" + 1", 100000), 2 + 3 * 100000},
      {"a long run of nots", Repeat("!", 100000) + "s", 2 + 100000},
      {"a long run of minus signs before a name: 0 minus, again and again", Repeat("-", 100001) + "s", 2 + 3 * 100001},
      {"a long run of minus signs before a number: one constant", Repeat("-", 100000) + "7", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const compiler::CompileResult r = CompileText("static-var s; a() { s = " + c.value + "; }");
    ASSERT_TRUE(r.ok) << testing::PrintToString(Messages(r));
    EXPECT_EQ(r.parts.code.size(), c.valueWords + 5);
  }
}

TEST(CompileRobustness, TenThousandNestedBlocksAreAnError) {
  for (const std::string& nest :
       {Repeat("{", 10000) + Repeat("}", 10000), Repeat("if (1) ", 10000) + "sleep 1;", Repeat("while (1) {", 10000)}) {
    const compiler::CompileResult r = CompileText("a() {" + nest + "}");
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].message, "statements nested too deeply");
  }
}

TEST(CompileRobustness, ManyScriptsAndStatements) {
  std::string source = "piece p; static-var s;\n";
  for (int i = 0; i < 5000; ++i)
    source += "s" + std::to_string(i) + "(a) { s = a + [1.5]; if (s) { move p to x-axis [2] speed [1]; } }\n";
  const compiler::CompileResult r = CompileText(source);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.parts.scripts.size(), 5000u);
  EXPECT_EQ(r.parts.code.size(), 5000u * 22);
}

TEST(CompileRobustness, RandomBytesGiveErrorsNotCrashes) {
  std::mt19937 rng(12);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(static_cast<size_t>(rng() % 4000), '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    // Some rounds of text-like bytes, to get past the first token.
    if (round % 2) {
      static const std::string alphabet = "ab(){};=+-*/<>[]#\"\\ \n\t01.,!&|";
      for (char& b : bytes) b = alphabet[rng() % alphabet.size()];
    }
    const compiler::CompileResult r = CompileText(bytes);
    EXPECT_EQ(r.ok, r.Count(compiler::Severity::Error) == 0);
    EXPECT_LE(r.Count(compiler::Severity::Error), 20u);
  }
}

}  // namespace
}  // namespace quorvel::test
