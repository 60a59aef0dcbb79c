// The last three steps: static variables that nothing reads are taken out,
// the text is searched for marks of an incomplete translation, and the final
// status and the banner line are put in place.
#include "post/passes.h"

namespace quorvel::post {

namespace {

constexpr int kMaxSweeps = 30;
constexpr std::string_view kStaticPattern = "VAR_STATIC";

}  // namespace

void RemoveStaticVars(Translator& t) {
  LineList& lines = t.OutputLines();
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    // Line 0 is the "piece" line when there are pieces. Without pieces the
    // declaration itself is line 0, and the search must meet it before any
    // use, or an entry could go while a line still uses its variable.
    const size_t start = !lines.empty() && lines[0].starts_with("static-var ") ? 0 : 1;
    size_t found = lines.size();
    std::string name;
    for (size_t i = start; i < lines.size(); ++i) {
      const std::string_view text = WithoutTabs(lines[i]);
      const size_t pos = FindFolded(text, kStaticPattern);
      Progress(t, i);
      if (pos != kNotFound) {
        found = i;
        name = UpperAZ(Sub(text, pos, 12));
        break;
      }
    }
    if (found == lines.size()) return;

    size_t uses = 1;
    size_t lastUse = found;
    for (size_t i = found + 1; i < lines.size(); ++i) {
      if (FindFolded(lines[i], name) != kNotFound) {
        ++uses;
        lastUse = i;
      }
    }
    size_t edited = 0;
    if (uses == 1 || uses == 2) {
      edited += ReplaceCounting(t, "", "," + name, "*");
      edited += ReplaceCounting(t, "", name + " ,", "*");
      edited += ReplaceCounting(t, " ", "static-var " + name + "  ;", "*");
      edited += ReplaceCounting(t, " ", "static-var " + name + "   ;", "*");
    }
    // The one line that used it, typically its only assignment, goes too.
    if (uses == 2) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(lastUse));
    t.Ui().RepaintNow();

    if (edited == 0 && uses != 2) {
      // Nothing changed, so every sweep left would meet the same variable
      // and change nothing either: show what they would show and stop.
      for (++sweep; sweep < kMaxSweeps; ++sweep) {
        for (size_t i = start; i <= found; ++i) Progress(t, i);
        t.Ui().RepaintNow();
      }
      return;
    }
  }
}

bool SearchErrors(Translator& t) {
  const LineList& lines = t.OutputLines();
  if (lines.size() < 2) return false;
  auto line = lines.begin() + 1;
  const size_t count = lines.size();
  for (size_t i = 1; i < count; ++i, ++line) {
    const std::string_view text = WithoutTabs(*line);
    // The first position, in order, where either text begins.
    auto verdictAt = [&](size_t p) -> const char* {
      const std::string_view here = text.substr(p);
      if (StartsFolded(here, "ERR")) return "ERREUR ERR";
      if (StartsFolded(here, "VAR0")) return "ERREUR VAR";
      return nullptr;
    };
    size_t p = 0;
#ifdef __SSE2__
    // Only an E or a V, in either case, can begin one.
    const __m128i bit5 = _mm_set1_epi8(0x20);
    for (; p + 16 <= text.size(); p += 16) {
      const __m128i folded =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p)), bit5);
      auto hits = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('e')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('v')))));
      for (; hits != 0; hits &= hits - 1) {
        if (const char* verdict = verdictAt(p + static_cast<size_t>(__builtin_ctz(hits)))) {
          t.ShowStatus(verdict);
          return true;
        }
      }
    }
#endif
    for (; p < text.size(); ++p) {
      const char first = UpperAZ(text[p]);
      if (first != 'E' && first != 'V') continue;
      if (const char* verdict = verdictAt(p)) {
        t.ShowStatus(verdict);
        return true;
      }
    }
    Progress(t, i);
  }
  return false;
}

void Complete(Translator& t, bool errorFound) {
  LineList& lines = t.OutputLines();
  Progress(t, lines.size());
  if (errorFound) {
    t.Ui().RepaintNow();
  } else {
    t.ShowStatus("UNSCRIPT COMPLETED");
  }
  lines.push_front(" ");
  lines.push_front("// " + t.State().FilePath + " DECIPHERED BY QUORVEL Ver 3.1 " + kAuthorCredit);
}

}  // namespace quorvel::post
