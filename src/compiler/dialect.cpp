/*
 * Translates between a dialect and its text, a comma-separated list of presets and single
 * settings. ParseDialect starts from the default dialect and hands each trimmed item to Apply,
 * which changes it in place, so later items win over earlier ones. FormatDialect goes the other
 * way: a preset's name when one matches exactly, otherwise the settings that differ from the
 * default. The preset table serves both directions, while the table of setting descriptions is
 * separate from the parsing.
 */
#include "compiler/dialect.h"

#include <charconv>
#include <cmath>

namespace quorvel::compiler {

// Built on the first call and kept for the whole run, so the reference stays valid. Order matters
// to FormatDialect, which takes the first equal entry.
const std::vector<NamedDialect>& KnownDialects() {
  static const std::vector<NamedDialect> dialects = {
      {"truncating", kTruncatingDialect},
      {"rounding", kRoundingDialect},
      {"truncating-65536", kTruncatingSmallUnitDialect},
      {"rounding-65536", kRoundingSmallUnitDialect},
      {"own-return-test", kOwnReturnTestDialect},
  };
  return dialects;
}

// Descriptions only: Apply does not read this table, so a setting added there needs its own row
// here.
const std::vector<DialectSetting>& DialectSettings() {
  static const std::vector<DialectSetting> settings = {
      {"linear=N", "words of [1] (163840, 65536, 81920, 40960)\n"},
      {"angular=N", "words of <1> (182, 182.044, 65536/360)\n"},
      {"truncate, round", "scaled constants cut toward zero or\nto the nearest word\n"},
      {"return=zero|local", "'return;' as push 0 or a new local\n"},
      {"logic=c|right|left", "&& and || as in C, or one\nlevel grouped from the right or left\n"},
      {"own-return-test", "an empty script after another still\ngets its return\n"},
  };
  return settings;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole number from 1 to 2^31, the range a scale may take.
std::optional<int64_t> Scale(std::string_view text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up, so "12x", an empty text and a number too large for 64 bits are
  // all refused.
  if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > (int64_t{1} << 31)) return std::nullopt;
  return v;
}

Error Invalid(std::string message) { return Fail(ErrorKind::Invalid, std::move(message)); }

// Changes `d` by one setting.
Result<void> Apply(std::string_view item, Dialect& d) {
  // A setting as well as a preset: alone it is the preset, after others it
  // changes only itself.
  if (item == "own-return-test") {
    d.ownReturnTest = true;
    return {};
  }
  for (const NamedDialect& preset : KnownDialects()) {
    if (item == preset.name) {
      // Replaces every setting, including those given earlier in the list, so a preset belongs
      // first and its adjustments after it.
      d = preset.dialect;
      return {};
    }
  }
  if (item == "truncate" || item == "round") {
    d.rounding = item == "round" ? Rounding::Nearest : Rounding::TowardZero;
    return {};
  }
  const size_t eq = item.find('=');
  // Without '=' the key is the whole item and the value is empty; the tests on eq below keep a
  // bare "linear" from passing as a setting.
  const std::string_view key = item.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
  if (eq != std::string_view::npos && key == "linear") {
    const auto scale = Scale(value);
    if (!scale) return Invalid("linear= takes a whole number of words from 1 to 2147483648");
    d.linearScale = *scale;
    return {};
  }
  if (eq != std::string_view::npos && key == "angular" && value.find('.') != std::string_view::npos) {
    // A decimal unit, 182.044: digits over a power of ten.
    const size_t point = value.find('.');
    const std::string_view decimals = value.substr(point + 1);
    // Joins the digits without the point: "182.044" becomes 182044, to be divided by 1000. This
    // keeps the unit exact, with no floating point.
    const auto scale = Scale(std::string(value.substr(0, point)) + std::string(decimals));
    // At most six decimals, which holds the divisor to 1000000, the same limit as for a written
    // fraction. The digit test also refuses a second point, as in "1.2.3".
    if (!scale || decimals.empty() || decimals.size() > 6 ||
        decimals.find_first_not_of("0123456789") != std::string_view::npos)
      return Invalid("angular= takes a number such as 182.044, or a fraction such as 65536/360");
    d.angularScale = *scale;
    d.angularDivisor = 1;
    for (size_t k = 0; k < decimals.size(); ++k) d.angularDivisor *= 10;
    return {};
  }
  if (eq != std::string_view::npos && key == "angular") {
    const size_t slash = value.find('/');
    const auto scale = Scale(value.substr(0, slash));
    // Without a slash the divisor is 1, so "182" is 182/1, while "65536/360" keeps both numbers as
    // written, unreduced.
    const auto divisor = slash == std::string_view::npos ? std::optional<int64_t>(1) : Scale(value.substr(slash + 1));
    if (!scale || !divisor || *divisor > 1000000)
      return Invalid("angular= takes a whole number of words, or a fraction such as 65536/360");
    d.angularScale = *scale;
    d.angularDivisor = *divisor;
    return {};
  }
  if (eq != std::string_view::npos && key == "return" && (value == "zero" || value == "local")) {
    d.returnNewLocal = value == "local";
    return {};
  }
  if (eq != std::string_view::npos && key == "logic" && (value == "c" || value == "right" || value == "left")) {
    d.logic = value == "right" ? LogicGrouping::Right : value == "left" ? LogicGrouping::Left : LogicGrouping::C;
    return {};
  }
  // Also reached by a known key with a value it does not take, such as "logic=up".
  return Invalid("unknown dialect setting '" + std::string(item) + "'");
}

}  // namespace

Result<Dialect> ParseDialect(std::string_view text) {
  Dialect d;
  if (Trim(text).empty()) return Invalid("no dialect given");
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    // Catches doubled and trailing commas: after the comma in "round," an empty item is left, and
    // it is refused.
    if (item.empty()) return Invalid("an empty dialect setting");
    // The first bad item ends the parse, and the partly changed dialect is dropped.
    if (Result<void> applied = Apply(item, d); !applied) return applied.Err();
    if (comma == std::string_view::npos) return d;
    text.remove_prefix(comma + 1);
  }
}

std::string FormatDialect(const Dialect& d) {
  for (const NamedDialect& preset : KnownDialects())
    if (preset.dialect == d) return std::string(preset.name);
  std::string text;
  auto add = [&](const std::string& item) { text += (text.empty() ? "" : ",") + item; };
  // The same starting point as in ParseDialect, so a setting left out of the text takes this value
  // when read back.
  const Dialect base;
  if (d.linearScale != base.linearScale) add("linear=" + std::to_string(d.linearScale));
  if (d.angularScale != base.angularScale || d.angularDivisor != base.angularDivisor) {
    int places = 0;
    // Counts the trailing zeros of the divisor: 3 for 1000, 1 for 360.
    for (int64_t p = d.angularDivisor; p % 10 == 0 && p > 1; p /= 10) ++places;
    // Built by appending: GCC 12 warns falsely of overlapping copies in
    // insert() and in "/" + string here.
    const std::string digits = std::to_string(d.angularScale);
    std::string value;
    // Only a pure power of ten can be written as a decimal. For 360 there is one zero, and 10 is
    // not 360, so it is written as a fraction.
    if (d.angularDivisor > 1 && d.angularDivisor == static_cast<int64_t>(std::pow(10, places))) {
      const size_t decimals = static_cast<size_t>(places);
      // Pads with zeros so that a digit stands before the point: 5 over 1000 becomes "0005", then
      // "0.005".
      if (digits.size() <= decimals) value.append(decimals + 1 - digits.size(), '0');
      value.append(digits);
      const size_t point = value.size() - decimals;
      std::string withPoint(value, 0, point);
      withPoint.push_back('.');
      withPoint.append(value, point, std::string::npos);
      value = std::move(withPoint);
    } else {
      value = digits;
      // A divisor of 1 needs no slash, so a whole unit is written as its number alone.
      if (d.angularDivisor != 1) {
        value.push_back('/');
        value.append(std::to_string(d.angularDivisor));
      }
    }
    add("angular=" + value);
  }
  if (d.rounding != base.rounding) add("round");
  if (d.returnNewLocal != base.returnNewLocal) add("return=local");
  if (d.logic != base.logic) add(d.logic == LogicGrouping::Right ? "logic=right" : "logic=left");
  if (d.ownReturnTest != base.ownReturnTest) add("own-return-test");
  return text;
}

}  // namespace quorvel::compiler
