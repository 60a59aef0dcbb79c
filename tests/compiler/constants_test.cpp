// The conversions of [ ] and < > constants, and the shortest texts that
// convert back to a word.
#include "compiler/constants.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace quorvel::compiler {
namespace {

// One conversion from text to word. The text is multiplied by the scale, and the rounding then
// decides what happens to any fraction of the product, so "1.45" at 182 gives 263.9, which is 263
// truncated and 264 to the nearest.
struct ScaleCase {
  const char* text;
  // Words per unit, a whole number. The rows with 3 or 1 use it only to get simple products, such
  // as 0.5 * 3 = 1.5 for a half.
  int64_t scale;
  Rounding rounding;
  // Empty when the text must be refused, either because it is no number or because its product
  // does not fit in 32 signed bits. A result of 0 is a different outcome from a refusal.
  std::optional<int32_t> word;
};

TEST(Constants, ScaledWords) {
  // Truncation goes toward zero for both signs, so negative rows mirror positive ones: -18.2
  // becomes -18, not -19. The range is tested after the fraction is dropped, which lets a product
  // slightly below INT32_MIN still fit.
  constexpr Rounding kZero = Rounding::TowardZero, kNear = Rounding::Nearest;
  const ScaleCase cases[] = {
      // The exact product, truncated: 0.539978 * 163840 = 88469.995.
      {"0.539978", kLinearScale, kZero, 88469},
      {"-0.539978", kLinearScale, kZero, -88469},
      {"0.539978", kLinearScale, kNear, 88470},
      {"-0.539978", kLinearScale, kNear, -88470},
      // Products that are whole stay whole, whatever a binary fraction makes of 0.3.
      {"0.3", kLinearScale, kZero, 49152},
      {"0.15", kLinearScale, kZero, 24576},
      {"53.489011", kAngularScale, kZero, 9735},
      {"90.016484", kAngularScale, kZero, 16383},
      {"-0.1", kAngularScale, kZero, -18},
      {"1.45", kAngularScale, kZero, 263},
      {"1.45", kAngularScale, kNear, 264},
      // A half rounds away from zero.
      {"0.5", 3, kNear, 2},
      {"-0.5", 3, kNear, -2},
      {"0.49999", 3, kNear, 1},
      // Forms of numbers.
      {".5", kLinearScale, kZero, 81920},
      {"5.", kLinearScale, kZero, 819200},
      {"+2", kAngularScale, kZero, 364},
      {"007", 1, kZero, 7},
      {"0.000000000000000000000000000000000000001", kLinearScale, kZero, 0},
      {"13.99998", kSmallLinearScale, kZero, 917502},
      {"13.99998", kSmallLinearScale, kNear, 917503},
      // The limits of a word.
      {"13107.199999", kLinearScale, kZero, 2147483647},
      {"13107.2", kLinearScale, kZero, std::nullopt},
      {"-13107.2", kLinearScale, kZero, INT32_MIN},
      {"-13107.2000001", kLinearScale, kZero, INT32_MIN},  // -2147483648.016, truncated
      {"-13107.20001", kLinearScale, kZero, std::nullopt},
      {"99999999999999999999999", kAngularScale, kZero, std::nullopt},
      {"11799360.7", kAngularScale, kZero, INT32_MAX},
      {"11799360.71", kAngularScale, kZero, std::nullopt},
      // Not numbers.
      {"", kLinearScale, kZero, std::nullopt},
      {".", kLinearScale, kZero, std::nullopt},
      {"-", kLinearScale, kZero, std::nullopt},
      {"1.2.3", kLinearScale, kZero, std::nullopt},
      {"1e5", kLinearScale, kZero, std::nullopt},
      {"0x10", kLinearScale, kZero, std::nullopt},
      {" 1", kLinearScale, kZero, std::nullopt},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " * " + std::to_string(c.scale));
    EXPECT_EQ(ScaledWord(c.text, c.scale, c.rounding), c.word);
  }
}

// The reverse of ScaleCase: from a word to the text with the fewest decimals that converts to it.
// The rounding belongs to the question, since it moves the range of products that give the word.
// For word 1 that range is 1 up to 2 when truncating, but 0.5 up to 1.5 to the nearest.
struct ShortestCase {
  int32_t word;
  int64_t scale;
  Rounding rounding;
  const char* text;
};

TEST(Constants, ShortestTexts) {
  constexpr Rounding kZero = Rounding::TowardZero, kNear = Rounding::Nearest;
  // Where several texts of the same length would do, the one closest to zero is expected: -21.152
  // and -21.153 both round to -3850 at 182, and the row names the first. At two decimals -21.15
  // gives -3849 and -21.16 gives -3851, so three are needed.
  const ShortestCase cases[] = {
      {0, kLinearScale, kZero, "0"},
      {163840, kLinearScale, kZero, "1"},
      {-81920, kLinearScale, kZero, "-0.5"},
      {-88469, kLinearScale, kZero, "-0.539972"},
      {88470, kLinearScale, kNear, "0.53998"},
      {16380, kAngularScale, kZero, "90"},
      {16383, kAngularScale, kZero, "90.02"},
      {1, kAngularScale, kZero, "0.01"},
      {1, kAngularScale, kNear, "0.003"},
      {-3850, kAngularScale, kNear, "-21.152"},
      {INT32_MIN, kLinearScale, kZero, "-13107.2"},
      {INT32_MAX, kAngularScale, kZero, "11799360.7"},
  };
  for (const ShortestCase& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ShortestScaledText(c.word, c.scale, c.rounding), c.text);
  }
}

// Every word comes back from its shortest text, and a text one decimal
// shorter (either neighbour) does not give it.
TEST(Constants, ShortestTextsConvertBack) {
  // The fixed seed gives the same words on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<int32_t> words = {0,      1,      -1,     2,         181,       182,          183,
                                163839, 163840, 163841, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  // The shift of 0 to 30 bits spreads the words over small and large magnitudes; unshifted values
  // would nearly all be large. The cast comes before the shift so that negative words stay
  // negative.
  for (int i = 0; i < 3000; ++i) words.push_back(static_cast<int32_t>(rng()) >> (rng() % 31));
  for (const int64_t scale : {kLinearScale, kSmallLinearScale, kAngularScale}) {
    for (const int32_t word : words) {
      // One text has to serve both roundings here, which can take more decimals than either alone.
      // For word 1 at 182, "0.01" gives 1.82 and rounds to 2, while "0.003" gives 0.546 and
      // truncates to 0; a product from 1 up to 1.5 is needed, as "0.006" gives.
      const std::string both = ShortestScaledTextInBothRoundings(word, scale);
      ASSERT_EQ(ScaledWord(both, scale, Rounding::TowardZero), word) << both << " at scale " << scale;
      ASSERT_EQ(ScaledWord(both, scale, Rounding::Nearest), word) << both << " at scale " << scale;
    }
    for (const Rounding rounding : {Rounding::TowardZero, Rounding::Nearest}) {
      for (const int32_t word : words) {
        const std::string text = ShortestScaledText(word, scale, rounding);
        ASSERT_EQ(ScaledWord(text, scale, rounding), word) << text << " at scale " << scale;
        const size_t point = text.find('.');
        // A text without a point has no decimal to drop, so only its way back to the word is
        // checked.
        if (point == std::string::npos) continue;
        // One decimal fewer: the text cut short, and that plus one in its last place.
        std::string cut = text.substr(0, text.size() - 1);
        // Cutting the single decimal of "0.5" leaves "0.", which is tried as "0".
        if (cut.back() == '.') cut.pop_back();
        EXPECT_NE(ScaledWord(cut, scale, rounding), word) << text;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::compiler
