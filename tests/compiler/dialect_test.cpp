// The dialect as text: what --dialect and "#pragma quorvel dialect" take,
// read and written back, and how a source's own line meets a given one.
#include "compiler/dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cob/words.h"
#include "compile_support.h"
#include "compiler/operators.h"

namespace quorvel::test {
namespace {

using compiler::Dialect;

// Each text is parsed, compared with the expected settings, written out and parsed again. The
// written form may differ from the text that was read, but it must stand for the same dialect.
TEST(DialectText, ReadsAndWritesBack) {
  struct Case {
    const char* text;
    Dialect dialect;
    const char* written;  // FormatDialect of it
  };
  // Sets each of the seven settings used here by hand, so that one row passes through the reading
  // and writing of them all.
  Dialect all;
  all.linearScale = 81920;
  // The factor 182.044 is held as two whole numbers, 182044 over 1000, so it needs no binary
  // fraction.
  all.angularScale = 182044;
  all.angularDivisor = 1000;
  all.rounding = compiler::Rounding::Nearest;
  all.returnNewLocal = true;
  all.logic = compiler::LogicGrouping::Right;
  all.ownReturnTest = true;
  // Settings not assigned here keep their defaults, just as items missing from a text do. The
  // factor is a true fraction, and is expected back as 65536/360 rather than as a decimal.
  Dialect fraction;
  fraction.angularScale = 65536;
  fraction.angularDivisor = 360;
  fraction.logic = compiler::LogicGrouping::Left;
  const Case cases[] = {
      {"truncating", compiler::kTruncatingDialect, "truncating"},
      {"rounding-65536", compiler::kRoundingSmallUnitDialect, "rounding-65536"},
      // Settings that make a preset are written as it.
      {"linear=65536, round ,return=local", compiler::kRoundingSmallUnitDialect, "rounding-65536"},
      {"linear=81920,angular=182.044,round,return=local,logic=right,own-return-test", all,
       "linear=81920,angular=182.044,round,return=local,logic=right,own-return-test"},
      {"angular=65536/360,logic=left", fraction, "angular=65536/360,logic=left"},
      // Each item changes what stands before it; a preset replaces everything.
      {"rounding,truncate,return=zero", compiler::kTruncatingDialect, "truncating"},
      {"linear=40960,rounding", compiler::kRoundingDialect, "rounding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Dialect> d = compiler::ParseDialect(c.text).Optional();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, c.dialect);
    EXPECT_EQ(compiler::FormatDialect(*d), c.written);
    // Parsing the written form again shows that nothing was lost, also where several settings were
    // folded into a preset's name.
    EXPECT_EQ(compiler::ParseDialect(c.written).Optional(), d);
  }
}

// Bad text must yield a reason instead of a dialect. A valid item earlier in the list does not
// save it: "round,,linear=1" is refused for the gap in the middle.
TEST(DialectText, RefusesWhatItDoesNotKnow) {
  // The reasons are matched word for word. They also reach users through the compiler, which puts
  // "invalid dialect line: " and a position before them, as the error cases of TheSourceLine
  // expect.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no dialect given"},
      {"exact", "unknown dialect setting 'exact'"},
      {"round,,linear=1", "an empty dialect setting"},
      {"linear=0", "linear= takes a whole number of words from 1 to 2147483648"},
      {"linear=6.5", "linear= takes a whole number of words from 1 to 2147483648"},
      {"angular=182/0", "angular= takes a whole number of words, or a fraction such as 65536/360"},
      {"angular=182.", "angular= takes a number such as 182.044, or a fraction such as 65536/360"},
      {"logic=up", "unknown dialect setting 'logic=up'"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    const Result<Dialect> parsed = compiler::ParseDialect(text);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.Reason(), reason);
  }
}

// The pragma sets the dialect of a plain compile; a given dialect wins,
// with a warning when they differ.
TEST(DialectText, TheSourceLine) {
  // The constant shows which scale was used: 1.5 * 65536 = 98304, against 1.5 * 163840 = 245760
  // when truncating. Both products are whole, so the rounding has no influence on the word.
  const std::string source = "#pragma quorvel dialect linear=65536,round\nstatic-var s;\nGo() { s = [1.5]; }";
  struct Case {
    const char* name;
    std::string source;
    // Empty stands for a compile where no dialect was asked for, which leaves the choice to the
    // source line, or to the default if there is none.
    std::optional<Dialect> given;
    int32_t word;  // of [1.5]
    // The full list of diagnostics. An empty list therefore also demands that no warning is given,
    // as when the line and the given dialect agree.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"the line alone", source, std::nullopt, 98304, {}},
      {"the same given", source, compiler::ParseDialect("linear=65536,round").Optional(), 98304, {}},
      {"another given",
       source,
       compiler::kTruncatingDialect,
       245760,
       {"unit.bos:1:2: warning: this source is written for the dialect 'linear=65536,round'; compiling in "
        "'truncating' as asked"}},
      {"other pragmas stay ignored",
       "#pragma once\n#pragma other dialect x\nstatic-var s;\nGo() { s = [1.5]; }",
       std::nullopt,
       245760,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    compiler::CompileOptions options;
    options.dialect = c.given;
    const compiler::CompileResult r = CompileText(c.source, options);
    // A warning leaves the result ok, so the row with differing dialects passes here and has its
    // message checked below.
    ASSERT_TRUE(r.ok) << testing::PrintToString(Messages(r));
    // Guards the index that follows; the constant of the first statement is expected in the second
    // word of the code.
    ASSERT_GE(r.parts.code.size(), 2u);
    EXPECT_EQ(r.parts.code[1], c.word);
    EXPECT_EQ(Messages(r), c.messages);
  }
  const std::pair<std::string, std::string> errors[] = {
      {"#pragma quorvel dialect linear=x\nGo() {}",
       "unit.bos:1:2: error: invalid dialect line: linear= takes a whole number of words from 1 to 2147483648"},
      {"piece a;\n#pragma quorvel dialect round\nGo() {}",
       "unit.bos:2:2: error: the dialect line must come before the first declaration"},
  };
  for (const auto& [text, message] : errors) {
    const compiler::CompileResult r = CompileText(text);
    EXPECT_FALSE(r.ok);
    // Exactly one message is allowed, so the failed line must not set off further errors.
    EXPECT_EQ(Messages(r), std::vector<std::string>{message});
  }
}

// The printer of BOS text and the parser read one table: a parenthesis is
// needed exactly where the parser would group otherwise.
TEST(OperatorTable, ParenthesesFollowPrecedenceAndGrouping) {
  using compiler::FindBinaryOperator;
  using compiler::LogicGrouping;
  // An expression with the operator inner as one operand of outer, and whether that operand must
  // be put in parentheses to keep its meaning.
  struct Case {
    LogicGrouping logic;
    int32_t outer, inner;
    // True when inner is the right operand. The side matters between operators of equal rank: a -
    // (b + c) needs its parentheses, (a + b) - c does not.
    bool right;
    bool needed;
  };
  // The same pair can change its answer with the grouping. Unparenthesized, a && b || c reads as
  // (a && b) || c under C and Left, but as a && (b || c) under Right. So && with || on its right
  // needs parentheses in the first two and none in the third.
  const Case cases[] = {
      {LogicGrouping::C, OP_SUB, OP_ADD, true, true},    // a - (b + c)
      {LogicGrouping::C, OP_SUB, OP_ADD, false, false},  // (a + b) - c
      {LogicGrouping::C, OP_MUL, OP_ADD, false, true},
      {LogicGrouping::C, compiler::kOpMod, OP_MUL, true, true},
      {LogicGrouping::C, OP_AND, OP_AND, true, false},  // && groups from the right
      {LogicGrouping::C, OP_AND, OP_AND, false, true},
      {LogicGrouping::C, OP_AND, OP_OR, true, true},
      {LogicGrouping::Right, OP_AND, OP_OR, true, false},  // a && (b || c) needs none
      {LogicGrouping::Right, OP_OR, OP_AND, false, true},
      {LogicGrouping::Left, OP_AND, OP_OR, false, false},  // (a || b) && c needs none
      {LogicGrouping::Left, OP_AND, OP_OR, true, true},
  };
  for (const Case& c : cases) {
    // Both lookups take the row's grouping, because the standing of && and || depends on it;
    // entries from different groupings could not be compared.
    const compiler::BinaryOperator* outer = FindBinaryOperator(c.outer, c.logic);
    const compiler::BinaryOperator* inner = FindBinaryOperator(c.inner, c.logic);
    // Stops at an operator the table does not hold, since both pointers are dereferenced next.
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(compiler::NeedsParentheses(*outer, *inner, c.right), c.needed)
        << outer->spelling << " " << inner->spelling << " right " << c.right;
  }
}

}  // namespace
}  // namespace quorvel::test
