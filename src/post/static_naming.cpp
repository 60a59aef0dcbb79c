// Names for the static variables that well-known scripts use. Each pass finds
// a script by the beginning of its name, takes the first static name that a
// body line shows in a given shape, and renames it in every line, the
// "static-var" declaration included.
#include <iterator>
#include <string>

#include "post/passes.h"

namespace quorvel::post {

namespace {

constexpr std::string_view kStaticPattern = "VAR_STATIC";
// The static variables the MOTIONCONTROL step can name: numbers 0 to 50.
constexpr size_t kMarkSlots = 51;
// "Var_Static" and two hexadecimal digits.
constexpr size_t kStaticNameLength = 12;

enum class Yield {
  Holds,       // the first body line holding the pattern
  BeginsWith,  // the first body line beginning with the pattern
  FirstSleep,  // the first SLEEP line ends the walk; it yields when it holds the pattern
  EveryLine,   // every body line holding the pattern yields a name
};

struct Rule {
  const char* key;
  bool everyScript;
  Yield yield;
  const char* pattern;
  size_t offset;
  const char* newName;
  bool counted;  // newName followed by the pass's counter
};

// One row per StaticPass, in the order of the enumeration.
constexpr Rule kRules[] = {
    /* SetSfxOccupy      */ {"SETSFXOCCUPY", true, Yield::Holds, "VAR_STATIC", 0, "bLevel_", true},
    /* RestoreAfterDelay */ {"RESTOREAFTERDELAY", false, Yield::FirstSleep, "VAR_STATIC", 0, "restore_delay", false},
    /* Demo              */ {"DEMO", false, Yield::BeginsWith, "VAR_STATIC", 0, "unitviewer", false},
    /* QueryNano         */ {"QUERYNANO", true, Yield::Holds, "VAR_STATIC", 0, "spray_", true},
    /* Query             */ {"QUERY", true, Yield::Holds, "VAR_STATIC", 0, "gun_", true},
    /* RestorePosition   */ {"RESTOREPOSI", true, Yield::Holds, "VAR_STATIC", 0, "aimtype_", true},
    /* StartBuilding     */ {"STARTBUILDING", true, Yield::Holds, "VAR_STATIC", 0, "buildheading", false},
    /* Boom              */ {"BOOM", false, Yield::EveryLine, "VAR_STATIC", 0, "", false},
    /* Fire              */ {"FIRE", true, Yield::Holds, "VAR_STATIC", 0, "fire_", true},
    /* MoveRate          */ {"MOVERATE", true, Yield::Holds, "VAR_STATIC", 0, "moverate", false},
    /* SetSpeed          */ {"SETSPEED", true, Yield::Holds, "VAR_STATIC", 0, "spinspeed", false},
    /* SetDirection      */ {"SETDIRECTION", true, Yield::Holds, "VAR_STATIC", 0, "lastdir", false},
    /* Accelerate        */ {"GO", true, Yield::Holds, "ACCELERATE VAR_STATIC", 11, "spinacc", false},
    /* Stop              */ {"STOP", false, Yield::Holds, "DECELERATE VAR_STATIC", 11, "spindec", false},
    /* AimOpened         */ {"AIM", true, Yield::Holds, "BCANAIM || VAR_STATIC", 11, "bOpened", false},
    /* AimClosed         */ {"AIM", true, Yield::Holds, "IF (VAR_STATIC", 4, "bClosed", false},
    /* Go                */ {"GO", true, Yield::Holds, "VAR_STATIC", 0, "running_", true},
};
static_assert(std::size(kRules) == static_cast<size_t>(StaticPass::Go) + 1);

const Rule& RuleOf(StaticPass pass) { return kRules[static_cast<size_t>(pass)]; }

constexpr const char* kBoomNames[] = {"boom_len", "boom_heading", "boom_pitch", "boom_ok"};

// The static name at `pos` + `offset` of the text; near the end of a line it
// is whatever is left.
std::string NameAt(std::string_view text, size_t pos, size_t offset) {
  return std::string(Sub(text, pos + offset, kStaticNameLength));
}

// Walks the body after `head` and returns the name it yields, or empty text.
std::string FindName(const LineList& lines, size_t head, const Rule& rule) {
  for (size_t i = head + 1; i < lines.size() && BeginsWithTab(lines[i]); ++i) {
    const std::string_view text = WithoutTabs(lines[i]);
    switch (rule.yield) {
      case Yield::FirstSleep:
        if (StartsFolded(text, "SLEEP")) {
          const size_t pos = FindFolded(text, rule.pattern);
          return pos == kNotFound ? std::string() : NameAt(text, pos, rule.offset);
        }
        break;
      case Yield::BeginsWith:
        if (StartsFolded(text, rule.pattern)) return NameAt(text, 0, rule.offset);
        break;
      case Yield::Holds:
      case Yield::EveryLine: {
        const size_t pos = FindFolded(text, rule.pattern);
        if (pos != kNotFound) return NameAt(text, pos, rule.offset);
        break;
      }
    }
  }
  return {};
}

// Every body line that shows a static name names it; only the first four
// names are given, but every such line counts.
void NameBoomStatics(Text& text, size_t head) {
  const LineList& lines = text.lines;
  size_t count = 0;
  for (size_t i = head + 1; i < lines.size() && BeginsWithTab(lines[i]); ++i) {
    const std::string_view statement = WithoutTabs(lines[i]);
    const size_t pos = FindFolded(statement, kStaticPattern);
    if (pos == kNotFound) continue;
    if (count < std::size(kBoomNames)) text.Replace({"*", NameAt(statement, pos, 0), kBoomNames[count]});
    ++count;
  }
}

}  // namespace

void NameStatics(Text& text, StaticPass pass, Progress& progress) {
  const LineList& lines = text.lines;
  const Rule& rule = RuleOf(pass);
  const std::string_view key = rule.key;
  int counter = 0;
  // The renaming below edits lines but never adds or removes one. It changes
  // a line's first character only where the old name begins the line, and
  // no new name is empty or begins with a tab: no line gains or loses its
  // leading tab, so the heads stay where they are. Every line takes a gauge
  // step; only a line without a leading tab can begin with a key.
  const size_t count = lines.size();
  size_t stepped = 0;  // the lines whose step is taken
  const std::vector<size_t> heads = text.Heads();
  for (const size_t i : heads) {
    if (!HeadPasses(lines[i], key)) continue;
    progress.Through(stepped, i);
    stepped = i + 1;

    if (rule.yield == Yield::EveryLine) {
      NameBoomStatics(text, i);
    } else {
      const std::string name = FindName(lines, i, rule);
      if (!name.empty()) {
        const std::string newName = rule.counted ? rule.newName + std::to_string(counter) : rule.newName;
        const Replacement rows[] = {{"*", name, newName},
                                    {"*", "unitviewer = 1", "unitviewer = TRUE"},
                                    {"*", "unitviewer = 0", "unitviewer = FALSE"}};
        // The demo's flag takes its constants in the same search.
        text.ReplaceEverywhere(std::span(rows, pass == StaticPass::Demo ? 3 : 1));
        ++counter;
      }
    }
    if (!rule.everyScript) return;
  }
  if (count > 0) progress.Through(stepped, count - 1);
}

std::vector<bool> MarkStatics(const LineList& lines, size_t head) {
  // The two characters after each static name are read as its decimal
  // number. Names with a hexadecimal letter, or numbers past the table, are
  // passed over.
  std::vector<bool> marks(kMarkSlots, false);
  for (size_t i = head; i < lines.size() && (i == head || BeginsWithTab(lines[i])); ++i) {
    const std::string_view text = WithoutTabs(lines[i]);
    for (size_t pos = FindFolded(text, kStaticPattern); pos != kNotFound;
         pos = FindFolded(text, kStaticPattern, pos + 1)) {
      const std::string_view digits = Sub(text, pos + kStaticPattern.size(), 2);
      if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') {
        continue;
      }
      const size_t number = static_cast<size_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
      if (number < kMarkSlots) marks[number] = true;
    }
  }
  return marks;
}

void MotionControlPass(Text& text, Progress& progress) {
  const size_t head = FindHead(text, progress, "MOTIONCONTROL");
  if (head == text.lines.size()) return;
  const std::vector<bool> marks = MarkStatics(text.lines, head);

  // Named in the order of their numbers, not of their use.
  static constexpr const char* kFlagNames[] = {"bMoving", "bAiming", "bCanaim", "bHover"};
  size_t named = 0;
  for (size_t s = 0; s < kMarkSlots; ++s) {
    if (!marks[s]) continue;
    std::string oldName = "var_static";
    oldName += static_cast<char>('0' + s / 10);
    oldName += static_cast<char>('0' + s % 10);
    const std::string newName =
        named < std::size(kFlagNames) ? std::string(kFlagNames[named]) : "baction_" + std::to_string(named);
    text.Replace({"*", oldName, newName});
    ++named;
  }
}

}  // namespace quorvel::post
