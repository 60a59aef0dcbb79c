// The post-processing sequence: one table of steps, each a status text, a
// gauge setting and a pass over the finished lines. This unit also holds the
// passes that replace the game's standard scripts by include and define
// lines, the explosion-type include and the signal masks.
#include <algorithm>
#include <limits>

#include "post/passes.h"
#include "post/post.h"

namespace quorvel::post {

size_t FindHead(Text& text, Progress& progress, std::string_view upperKey, size_t from) {
  const LineList& lines = text.lines;
  const size_t count = lines.size();
  if (from >= count) return count;
  // Every line looked at takes a gauge step; only the lines without a
  // leading tab can pass, since no key begins with one.
  size_t i = from;
  if (BeginsWithTab(upperKey)) {
    while (i < count && !HeadPasses(lines[i], upperKey)) ++i;
  } else {
    for (i = text.NextHead(from); i < count && !HeadPasses(lines[i], upperKey); i = text.NextHead(i + 1)) {
    }
  }
  progress.Through(from, i < count ? i : count - 1);
  return i;
}

void DeletingWalk(Text& text, Progress& progress, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted) {
  const LineList& lines = text.lines;
  // The deleted lines leave the list in one erase at the end: until then
  // they stay at [index, index + dead), and lines that `onDeleted` inserts at
  // or above the walk index go above them, as they would without them. A
  // declaration index below the run could insert among them, so the run
  // goes first then.
  size_t dead = 0;
  while (index + dead < lines.size() && BeginsWithTab(lines[index + dead])) {
    if (onDeleted) {
      const std::string statement(WithoutTabs(lines[index + dead]));
      ++dead;
      if (text.declarationIndex > static_cast<int64_t>(index)) {
        text.Erase(index, dead);
        dead = 0;
      }
      onDeleted(statement, index);
    } else {
      ++dead;
    }
    progress.At(index);
  }
  text.Erase(index, dead);
}

namespace {

// The scripts that go whole: the head is deleted, or replaced by one line,
// and the body goes with it.
void DropScript(Text& text, Progress& progress, std::string_view key) {
  const size_t head = FindHead(text, progress, key);
  if (head == text.lines.size()) return;
  text.Erase(head);
  DeletingWalk(text, progress, head);
}

void ReplaceScript(Text& text, Progress& progress, std::string_view key, const char* include) {
  const size_t head = FindHead(text, progress, key);
  if (head == text.lines.size()) return;
  text.Assign(head, include);
  DeletingWalk(text, progress, head + 1);
}

}  // namespace

void SmokeUnitPass(Text& text, Progress& progress) {
  const size_t head = FindHead(text, progress, "SMOKEUNIT");
  if (head == text.lines.size()) return;
  text.Assign(head, "#INCLUDE \"smokeunit.h\"");
  text.Insert(head + 1, "#INCLUDE \"exptype.h\"");

  int smokePiece = 1;
  DeletingWalk(text, progress, head + 2, [&](const std::string& statement, size_t& index) {
    if (!statement.starts_with("EMIT-SFX")) return;
    // The piece is the last word, less the ";" that ends the statement.
    const size_t blank = statement.rfind(' ');
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    const size_t length = statement.size() > start ? statement.size() - 1 - start : 0;
    const std::string piece(Sub(statement, start, length));
    text.InsertDeclaration("#DEFINE SMOKEPIECE" + std::to_string(smokePiece) + "\t" + piece, index);
    ++smokePiece;
  });
}

void InitStatePass(Text& text, Progress& progress) { DropScript(text, progress, "INITSTATE"); }

void RequestStatePass(Text& text, Progress& progress) {
  const size_t head = FindHead(text, progress, "REQUESTSTATE");
  if (head == text.lines.size()) return;
  text.Erase(head);
  size_t walk = head;
  text.InsertDeclaration("#INCLUDE \"StateChg.h\"", walk);

  bool firstCall = true;
  DeletingWalk(text, progress, walk, [&](const std::string& statement, size_t& index) {
    if (statement.starts_with("CALL-SCRIPT")) {
      if (firstCall) {
        text.Insert(index++, "#DEFINE ACTIVATECMD " + statement);
        firstCall = false;
      } else {
        text.Insert(index++, "#DEFINE DEACTIVATECMD " + statement);
        text.Insert(index++, "#INCLUDE \"StateChg.h\"");
      }
    } else if (StartsFolded(statement, "VAR_STATIC")) {
      // The state variable goes from the declarations with the script.
      const std::string name(Sub(statement, 0, 12));
      const std::string comma = "," + name, declared = "static-var " + name + "  ;";
      const Replacement rows[] = {{"*", comma, ""}, {"*", declared, " "}};
      text.ReplaceEverywhere(rows);
    }
  });
}

void OpenYardPass(Text& text, Progress& progress) { ReplaceScript(text, progress, "OPENYARD", "#INCLUDE \"Yard.h\""); }

void CloseYardPass(Text& text, Progress& progress) { DropScript(text, progress, "CLOSEYARD"); }

void HitByWeaponPass(Text& text, Progress& progress) {
  ReplaceScript(text, progress, "HITBYWEAPON", "#INCLUDE \"Hitweap.h\"");
}

void RockUnitStep(Text& text, int32_t rockUnitLength, Progress& progress) {
  // The standard rocking script is 360 bytes long; any other is the unit's
  // own and stays, with its two angles named.
  if (rockUnitLength == 360) {
    text.Replace({"rockunit", "var00", "anglex"});
    text.Replace({"rockunit", "var01", "anglez"});
    return;
  }
  progress.Begin("SEARCHING ROCKUNIT", true, text.lines.size());
  ReplaceScript(text, progress, "ROCKUNIT", "#INCLUDE \"Rockunit.h\"");
}

void SetPass(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  const uint64_t keySet = FoldedCharSet("SET ");
  const size_t count = lines.size();
  // Every line up to the first SET takes its gauge step, as one run.
  size_t i = text.NextMayHold(0, count, keySet);
  while (i < count && !StartsFolded(WithoutTabs(lines[i]), "SET ")) i = text.NextMayHold(i + 1, count, keySet);
  if (count > 0) progress.Through(0, std::min(i, count - 1));
  if (i < count) text.InsertDeclaration("#INCLUDE \"exptype.h\"", i);
}

void SetSignalMaskPass(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  const uint64_t keySet = FoldedCharSet("SET-SIGNAL-MASK");
  int mask = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The lines that cannot hold the keyword take their gauge steps as one
    // run; nothing else happens on them.
    const size_t next = text.NextMayHold(i, lines.size(), keySet);
    if (next > i) progress.Through(i, next - 1);
    if (next == lines.size()) break;
    i = next;
    const std::string_view statement = WithoutTabs(lines[i]);
    if (StartsFolded(statement, "SET-SIGNAL-MASK")) {
      // The mask text: after the keyword and its blank, less the ";".
      const std::string rest(statement.size() >= 17 ? statement.substr(16, statement.size() - 17) : std::string_view{});
      const size_t n = rest.size();
      if (n >= 2 && rest[n - 2] == '?' && rest[n - 1] >= '0' && rest[n - 1] <= '9') {
        const char digit = rest[n - 1];
        if (digit > '0') {
          const std::string name = "SIG_NUM" + std::to_string(mask);
          text.Replace({"*", rest, name});
          text.InsertDeclaration("#DEFINE " + name + "\t" + digit, i);
          ++mask;
        } else {
          text.Replace({"*", rest, "0"});
        }
      }
    }
    progress.At(i);
  }
}

}  // namespace quorvel::post

namespace quorvel {

namespace {

using namespace post;

// What the step rows hand to their passes.
struct Run {
  Text text;
  Progress progress;
  const PostInputs& inputs;
  bool errorFound = false;
};

// The gauge's maximum at the start of a step: kept, or set to the number of
// lines.
enum class Gauge { Keep, Lines };

// One step: its status text (none for the steps that show nothing of their
// own), the gauge setting that comes with it, and the pass.
struct StepRow {
  const char* status;
  Gauge gauge;
  void (*pass)(Run&);
};

constexpr StepRow kSteps[] = {
    {"SEARCHING SMOKEUNIT", Gauge::Keep, [](Run& r) { SmokeUnitPass(r.text, r.progress); }},
    {"SEARCHING INITSTATE", Gauge::Lines, [](Run& r) { InitStatePass(r.text, r.progress); }},
    {"SEARCHING REQUESTSTATE", Gauge::Lines, [](Run& r) { RequestStatePass(r.text, r.progress); }},
    {"SEARCHING OPENYARD", Gauge::Lines, [](Run& r) { OpenYardPass(r.text, r.progress); }},
    {"SEARCHING CLOSEYARD", Gauge::Lines, [](Run& r) { CloseYardPass(r.text, r.progress); }},
    {"SEARCHING HITBYWEAPON", Gauge::Lines, [](Run& r) { HitByWeaponPass(r.text, r.progress); }},
    // Shows "SEARCHING ROCKUNIT" only when it searches.
    {nullptr, Gauge::Keep, [](Run& r) { RockUnitStep(r.text, r.inputs.rockUnitLength, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterRockUnit(r.text); }},
    {"SEARCHING SETSFXOCCUPY", Gauge::Lines, [](Run& r) { NameStatics(r.text, StaticPass::SetSfxOccupy, r.progress); }},
    {"SEARCHING MOTIONCONTROL", Gauge::Lines, [](Run& r) { MotionControlPass(r.text, r.progress); }},
    {"SEARCHING PIECENUM", Gauge::Keep, [](Run& r) { PieceNumPass(r.text, r.inputs.pieceNames, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameFlagsAfterPieceNum(r.text); }},
    {"SEARCHING RESTOREAFTERDELAY", Gauge::Keep,
     [](Run& r) { NameStatics(r.text, StaticPass::RestoreAfterDelay, r.progress); }},
    {"SEARCHING DEMO", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Demo, r.progress); }},
    {"SEARCHING QUERYNANO", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::QueryNano, r.progress); }},
    {"SEARCHING QUERY", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Query, r.progress); }},
    {"SEARCHING RESTOREPOSITION", Gauge::Keep,
     [](Run& r) { NameStatics(r.text, StaticPass::RestorePosition, r.progress); }},
    {"SEARCHING STARTBUILDING", Gauge::Keep,
     [](Run& r) { NameStatics(r.text, StaticPass::StartBuilding, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterStartBuilding(r.text); }},
    {"SEARCHING SET ", Gauge::Keep, [](Run& r) { SetPass(r.text, r.progress); }},
    {"SEARCHING SET-SIGNAL-MASK", Gauge::Keep, [](Run& r) { SetSignalMaskPass(r.text, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterSignalMasks(r.text); }},
    {"SEARCHING BOOM", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Boom, r.progress); }},
    {"SEARCHING FIRE", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Fire, r.progress); }},
    {"SEARCHING MOVERATE", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::MoveRate, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterMoveRate(r.text); }},
    {"SEARCHING PIECEx", Gauge::Keep, [](Run& r) { PieceXPass(r.text, r.inputs.pieceNames, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterPieceX(r.text); }},
    {"SEARCHING SETSPEED", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::SetSpeed, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterSetSpeed(r.text); }},
    {"SEARCHING SETDIRECTION", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::SetDirection, r.progress); }},
    {"SEARCHING ACCELERATE", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Accelerate, r.progress); }},
    {"SEARCHING STOP", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Stop, r.progress); }},
    {"SEARCHING AIMx", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::AimOpened, r.progress); }},
    {"SEARCHING AIMxx", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::AimClosed, r.progress); }},
    {"SEARCHING GO", Gauge::Keep, [](Run& r) { NameStatics(r.text, StaticPass::Go, r.progress); }},
    {"REMOVING VAR-STAT", Gauge::Keep, [](Run& r) { RemoveStaticVars(r.text, r.progress); }},
    {"SEARCHING IF ERROR", Gauge::Keep, [](Run& r) { r.errorFound = SearchErrors(r.text, r.progress); }},
    // The verdict, unless the error search has shown one, and the banner.
    {nullptr, Gauge::Keep, [](Run& r) { Complete(r.text, r.errorFound, r.inputs.filePath, r.progress); }},
};

}  // namespace

void PostProcess(Display& display, LineList& lines, const PostInputs& inputs) {
  Run run{Text(lines, inputs.declarationIndex), Progress(display), inputs};
  for (const StepRow& step : kSteps) {
    if (step.status != nullptr) run.progress.Begin(step.status, step.gauge == Gauge::Lines, lines.size());
    step.pass(run);
  }
  run.progress.Flush();
}

}  // namespace quorvel
