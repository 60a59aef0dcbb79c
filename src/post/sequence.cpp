// The post-processing sequence: one table of steps, each a status text, a
// gauge setting and a pass over the finished lines. This unit also holds the
// passes that replace the game's standard scripts by include and define
// lines, the explosion-type include and the signal masks.
#include <algorithm>
#include <limits>

#include "post/passes.h"
#include "post/post.h"

namespace quorvel::post {

void Text::InsertDeclaration(const std::string& line, size_t& walkIndex) {
  // The index only ever points into the list; clamp it so that a damaged
  // value cannot insert outside it.
  const size_t at = static_cast<size_t>(std::clamp<int64_t>(declarationIndex, 0, static_cast<int64_t>(lines.size())));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  declarationIndex = static_cast<int32_t>(std::min<size_t>(at + 1, INT32_MAX));
  if (at <= walkIndex) ++walkIndex;
}

size_t FindHead(const LineList& lines, Progress& progress, std::string_view upperKey, size_t from) {
  if (from >= lines.size()) return lines.size();
  auto line = lines.begin() + static_cast<std::ptrdiff_t>(from);
  const size_t count = lines.size();
  for (size_t i = from; i < count; ++i, ++line) {
    const bool passes = HeadPasses(*line, upperKey);
    progress.At(i);
    if (passes) return i;
  }
  return lines.size();
}

void DeletingWalk(LineList& lines, Progress& progress, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted) {
  while (index < lines.size() && BeginsWithTab(lines[index])) {
    const std::string text(WithoutTabs(lines[index]));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    if (onDeleted) onDeleted(text, index);
    progress.At(index);
  }
}

namespace {

void InsertAt(LineList& lines, size_t index, std::string line) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void EraseAt(LineList& lines, size_t index) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
}

// The scripts that go whole: the head is deleted, or replaced by one line,
// and the body goes with it.
void DropScript(LineList& lines, Progress& progress, std::string_view key) {
  const size_t head = FindHead(lines, progress, key);
  if (head == lines.size()) return;
  EraseAt(lines, head);
  DeletingWalk(lines, progress, head);
}

void ReplaceScript(LineList& lines, Progress& progress, std::string_view key, const char* include) {
  const size_t head = FindHead(lines, progress, key);
  if (head == lines.size()) return;
  lines[head] = include;
  DeletingWalk(lines, progress, head + 1);
}

}  // namespace

void SmokeUnitPass(Text& text, Progress& progress) {
  LineList& lines = text.lines;
  const size_t head = FindHead(lines, progress, "SMOKEUNIT");
  if (head == lines.size()) return;
  lines[head] = "#INCLUDE \"smokeunit.h\"";
  InsertAt(lines, head + 1, "#INCLUDE \"exptype.h\"");

  int smokePiece = 1;
  DeletingWalk(lines, progress, head + 2, [&](const std::string& statement, size_t& index) {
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

void InitStatePass(LineList& lines, Progress& progress) { DropScript(lines, progress, "INITSTATE"); }

void RequestStatePass(Text& text, Progress& progress) {
  LineList& lines = text.lines;
  const size_t head = FindHead(lines, progress, "REQUESTSTATE");
  if (head == lines.size()) return;
  EraseAt(lines, head);
  size_t walk = head;
  text.InsertDeclaration("#INCLUDE \"StateChg.h\"", walk);

  bool firstCall = true;
  DeletingWalk(lines, progress, walk, [&](const std::string& statement, size_t& index) {
    if (statement.starts_with("CALL-SCRIPT")) {
      if (firstCall) {
        InsertAt(lines, index++, "#DEFINE ACTIVATECMD " + statement);
        firstCall = false;
      } else {
        InsertAt(lines, index++, "#DEFINE DEACTIVATECMD " + statement);
        InsertAt(lines, index++, "#INCLUDE \"StateChg.h\"");
      }
    } else if (StartsFolded(statement, "VAR_STATIC")) {
      // The state variable goes from the declarations with the script.
      const std::string name(Sub(statement, 0, 12));
      ReplaceInScripts(lines, {"*", "," + name, ""});
      ReplaceInScripts(lines, {"*", "static-var " + name + "  ;", " "});
    }
  });
}

void OpenYardPass(LineList& lines, Progress& progress) {
  ReplaceScript(lines, progress, "OPENYARD", "#INCLUDE \"Yard.h\"");
}

void CloseYardPass(LineList& lines, Progress& progress) { DropScript(lines, progress, "CLOSEYARD"); }

void HitByWeaponPass(LineList& lines, Progress& progress) {
  ReplaceScript(lines, progress, "HITBYWEAPON", "#INCLUDE \"Hitweap.h\"");
}

void RockUnitStep(LineList& lines, int32_t rockUnitLength, Progress& progress) {
  // The standard rocking script is 360 bytes long; any other is the unit's
  // own and stays, with its two angles named.
  if (rockUnitLength == 360) {
    ReplaceInScripts(lines, {"rockunit", "var00", "anglex"});
    ReplaceInScripts(lines, {"rockunit", "var01", "anglez"});
    return;
  }
  progress.Begin("SEARCHING ROCKUNIT", true, lines.size());
  ReplaceScript(lines, progress, "ROCKUNIT", "#INCLUDE \"Rockunit.h\"");
}

void SetPass(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  auto line = lines.begin();
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i, ++line) {
    const bool found = StartsFolded(WithoutTabs(*line), "SET ");
    progress.At(i);
    if (found) {
      text.InsertDeclaration("#INCLUDE \"exptype.h\"", i);
      return;
    }
  }
}

void SetSignalMaskPass(Text& text, Progress& progress) {
  const LineList& lines = text.lines;
  int mask = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view statement = WithoutTabs(lines[i]);
    if (StartsFolded(statement, "SET-SIGNAL-MASK")) {
      // The mask text: after the keyword and its blank, less the ";".
      const std::string rest(statement.size() >= 17 ? statement.substr(16, statement.size() - 17)
                                                    : std::string_view{});
      const size_t n = rest.size();
      if (n >= 2 && rest[n - 2] == '?' && rest[n - 1] >= '0' && rest[n - 1] <= '9') {
        const char digit = rest[n - 1];
        if (digit > '0') {
          const std::string name = "SIG_NUM" + std::to_string(mask);
          ReplaceInScripts(text.lines, {"*", rest, name});
          text.InsertDeclaration("#DEFINE " + name + "\t" + digit, i);
          ++mask;
        } else {
          ReplaceInScripts(text.lines, {"*", rest, "0"});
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
    {"SEARCHING INITSTATE", Gauge::Lines, [](Run& r) { InitStatePass(r.text.lines, r.progress); }},
    {"SEARCHING REQUESTSTATE", Gauge::Lines, [](Run& r) { RequestStatePass(r.text, r.progress); }},
    {"SEARCHING OPENYARD", Gauge::Lines, [](Run& r) { OpenYardPass(r.text.lines, r.progress); }},
    {"SEARCHING CLOSEYARD", Gauge::Lines, [](Run& r) { CloseYardPass(r.text.lines, r.progress); }},
    {"SEARCHING HITBYWEAPON", Gauge::Lines, [](Run& r) { HitByWeaponPass(r.text.lines, r.progress); }},
    // Shows "SEARCHING ROCKUNIT" only when it searches.
    {nullptr, Gauge::Keep, [](Run& r) { RockUnitStep(r.text.lines, r.inputs.rockUnitLength, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterRockUnit(r.text.lines); }},
    {"SEARCHING SETSFXOCCUPY", Gauge::Lines,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::SetSfxOccupy, r.progress); }},
    {"SEARCHING MOTIONCONTROL", Gauge::Lines, [](Run& r) { MotionControlPass(r.text.lines, r.progress); }},
    {"SEARCHING PIECENUM", Gauge::Keep, [](Run& r) { PieceNumPass(r.text.lines, r.inputs.pieceNames, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameFlagsAfterPieceNum(r.text.lines); }},
    {"SEARCHING RESTOREAFTERDELAY", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::RestoreAfterDelay, r.progress); }},
    {"SEARCHING DEMO", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Demo, r.progress); }},
    {"SEARCHING QUERYNANO", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::QueryNano, r.progress); }},
    {"SEARCHING QUERY", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Query, r.progress); }},
    {"SEARCHING RESTOREPOSITION", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::RestorePosition, r.progress); }},
    {"SEARCHING STARTBUILDING", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::StartBuilding, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterStartBuilding(r.text.lines); }},
    {"SEARCHING SET ", Gauge::Keep, [](Run& r) { SetPass(r.text, r.progress); }},
    {"SEARCHING SET-SIGNAL-MASK", Gauge::Keep, [](Run& r) { SetSignalMaskPass(r.text, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterSignalMasks(r.text.lines); }},
    {"SEARCHING BOOM", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Boom, r.progress); }},
    {"SEARCHING FIRE", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Fire, r.progress); }},
    {"SEARCHING MOVERATE", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::MoveRate, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterMoveRate(r.text.lines); }},
    {"SEARCHING PIECEx", Gauge::Keep, [](Run& r) { PieceXPass(r.text.lines, r.inputs.pieceNames, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterPieceX(r.text.lines); }},
    {"SEARCHING SETSPEED", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::SetSpeed, r.progress); }},
    {nullptr, Gauge::Keep, [](Run& r) { NameLocalsAfterSetSpeed(r.text.lines); }},
    {"SEARCHING SETDIRECTION", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::SetDirection, r.progress); }},
    {"SEARCHING ACCELERATE", Gauge::Keep,
     [](Run& r) { NameStatics(r.text.lines, StaticPass::Accelerate, r.progress); }},
    {"SEARCHING STOP", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Stop, r.progress); }},
    {"SEARCHING AIMx", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::AimOpened, r.progress); }},
    {"SEARCHING AIMxx", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::AimClosed, r.progress); }},
    {"SEARCHING GO", Gauge::Keep, [](Run& r) { NameStatics(r.text.lines, StaticPass::Go, r.progress); }},
    {"REMOVING VAR-STAT", Gauge::Keep, [](Run& r) { RemoveStaticVars(r.text.lines, r.progress); }},
    {"SEARCHING IF ERROR", Gauge::Keep, [](Run& r) { r.errorFound = SearchErrors(r.text.lines, r.progress); }},
    // The verdict, unless the error search has shown one, and the banner.
    {nullptr, Gauge::Keep, [](Run& r) { Complete(r.text.lines, r.errorFound, r.inputs.filePath, r.progress); }},
};

}  // namespace

void PostProcess(Display& display, LineList& lines, const PostInputs& inputs) {
  Run run{{lines, inputs.declarationIndex}, Progress(display), inputs};
  for (const StepRow& step : kSteps) {
    if (step.status != nullptr) run.progress.Begin(step.status, step.gauge == Gauge::Lines, lines.size());
    step.pass(run);
  }
}

}  // namespace quorvel
