// The post-processing sequence: 33 text passes over the finished lines, in a
// fixed order, each later one working on what the earlier ones left. This
// unit also holds the passes that replace the game's standard scripts by
// include and define lines, the explosion-type include and the signal masks.
#include <algorithm>
#include <limits>

#include "post/passes.h"

namespace quorvel::post {

namespace {

int32_t ToGauge(size_t value) {
  return static_cast<int32_t>(std::min<size_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Progress(Translator& t, size_t index) { t.Ui().SetGaugeProgress(ToGauge(index)); }

void BeginStep(Translator& t, const std::string& status, bool setMaximum) {
  t.Ui().SetGaugeProgress(0);
  t.ShowStatus(status);
  if (setMaximum) t.Ui().SetGaugeMaximum(ToGauge(t.OutputLines().size()));
}

void InsertDeclaration(Translator& t, const std::string& line, size_t& walkIndex) {
  LineList& lines = t.OutputLines();
  int32_t& declarationIndex = t.State().DeclarationIndex;
  // The index only ever points into the list; clamp it so that a damaged
  // value cannot insert outside it.
  const size_t at = static_cast<size_t>(
      std::clamp<int64_t>(declarationIndex, 0, static_cast<int64_t>(lines.size())));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  declarationIndex = ToGauge(at + 1);
  if (at <= walkIndex) ++walkIndex;
}

size_t FindHead(Translator& t, std::string_view upperKey, size_t from) {
  const LineList& lines = t.OutputLines();
  if (from >= lines.size()) return lines.size();
  auto line = lines.begin() + static_cast<std::ptrdiff_t>(from);
  const size_t count = lines.size();
  for (size_t i = from; i < count; ++i, ++line) {
    const bool passes = HeadPasses(*line, upperKey);
    Progress(t, i);
    if (passes) return i;
  }
  return lines.size();
}

void DeletingWalk(Translator& t, size_t index,
                  const std::function<void(const std::string& text, size_t& index)>& onDeleted) {
  LineList& lines = t.OutputLines();
  while (index < lines.size() && BeginsWithTab(lines[index])) {
    const std::string text(WithoutTabs(lines[index]));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    if (onDeleted) onDeleted(text, index);
    Progress(t, index);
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
void DropScript(Translator& t, std::string_view key) {
  LineList& lines = t.OutputLines();
  const size_t head = FindHead(t, key);
  if (head == lines.size()) return;
  EraseAt(lines, head);
  DeletingWalk(t, head);
}

void ReplaceScript(Translator& t, std::string_view key, const char* include) {
  LineList& lines = t.OutputLines();
  const size_t head = FindHead(t, key);
  if (head == lines.size()) return;
  lines[head] = include;
  DeletingWalk(t, head + 1);
}

}  // namespace

void SmokeUnitPass(Translator& t) {
  LineList& lines = t.OutputLines();
  const size_t head = FindHead(t, "SMOKEUNIT");
  if (head == lines.size()) return;
  lines[head] = "#INCLUDE \"smokeunit.h\"";
  InsertAt(lines, head + 1, "#INCLUDE \"exptype.h\"");

  int smokePiece = 1;
  DeletingWalk(t, head + 2, [&](const std::string& text, size_t& index) {
    if (!text.starts_with("EMIT-SFX")) return;
    // The piece is the last word, less the ";" that ends the text.
    const size_t blank = text.rfind(' ');
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    const size_t length = text.size() > start ? text.size() - 1 - start : 0;
    const std::string piece(Sub(text, start, length));
    InsertDeclaration(t, "#DEFINE SMOKEPIECE" + std::to_string(smokePiece) + "\t" + piece, index);
    ++smokePiece;
  });
}

void InitStatePass(Translator& t) { DropScript(t, "INITSTATE"); }

void RequestStatePass(Translator& t) {
  LineList& lines = t.OutputLines();
  const size_t head = FindHead(t, "REQUESTSTATE");
  if (head == lines.size()) return;
  EraseAt(lines, head);
  size_t walk = head;
  InsertDeclaration(t, "#INCLUDE \"StateChg.h\"", walk);

  bool firstCall = true;
  DeletingWalk(t, walk, [&](const std::string& text, size_t& index) {
    if (text.starts_with("CALL-SCRIPT")) {
      if (firstCall) {
        InsertAt(lines, index++, "#DEFINE ACTIVATECMD " + text);
        firstCall = false;
      } else {
        InsertAt(lines, index++, "#DEFINE DEACTIVATECMD " + text);
        InsertAt(lines, index++, "#INCLUDE \"StateChg.h\"");
      }
    } else if (StartsFolded(text, "VAR_STATIC")) {
      // The state variable goes from the declarations with the script.
      const std::string name(Sub(text, 0, 12));
      t.ReplaceInScripts("", "," + name, "*");
      t.ReplaceInScripts(" ", "static-var " + name + "  ;", "*");
    }
  });
}

void OpenYardPass(Translator& t) { ReplaceScript(t, "OPENYARD", "#INCLUDE \"Yard.h\""); }

void CloseYardPass(Translator& t) { DropScript(t, "CLOSEYARD"); }

void HitByWeaponPass(Translator& t) { ReplaceScript(t, "HITBYWEAPON", "#INCLUDE \"Hitweap.h\""); }

void RockUnitStep(Translator& t) {
  // The standard rocking script is 360 bytes long; any other is the unit's
  // own and stays, with its two angles named.
  if (t.State().RockUnitLength == 360) {
    t.ReplaceInScripts("anglex", "var00", "rockunit");
    t.ReplaceInScripts("anglez", "var01", "rockunit");
    return;
  }
  BeginStep(t, "SEARCHING ROCKUNIT", true);
  ReplaceScript(t, "ROCKUNIT", "#INCLUDE \"Rockunit.h\"");
}

void SetPass(Translator& t) {
  const LineList& lines = t.OutputLines();
  auto line = lines.begin();
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i, ++line) {
    const bool found = StartsFolded(WithoutTabs(*line), "SET ");
    Progress(t, i);
    if (found) {
      InsertDeclaration(t, "#INCLUDE \"exptype.h\"", i);
      return;
    }
  }
}

void SetSignalMaskPass(Translator& t) {
  const LineList& lines = t.OutputLines();
  int mask = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = WithoutTabs(lines[i]);
    if (StartsFolded(text, "SET-SIGNAL-MASK")) {
      // The mask text: after the keyword and its blank, less the ";".
      const std::string rest(text.size() >= 17 ? text.substr(16, text.size() - 17) : std::string_view{});
      const size_t n = rest.size();
      if (n >= 2 && rest[n - 2] == '?' && rest[n - 1] >= '0' && rest[n - 1] <= '9') {
        const char digit = rest[n - 1];
        if (digit > '0') {
          const std::string name = "SIG_NUM" + std::to_string(mask);
          t.ReplaceInScripts(name, rest, "*");
          InsertDeclaration(t, "#DEFINE " + name + "\t" + digit, i);
          ++mask;
        } else {
          t.ReplaceInScripts("0", rest, "*");
        }
      }
    }
    Progress(t, i);
  }
}

}  // namespace quorvel::post

namespace quorvel {

void Translator::RunPostProcessing() {
  using namespace post;
  Translator& t = *this;

  BeginStep(t, "SEARCHING SMOKEUNIT", false);
  SmokeUnitPass(t);
  BeginStep(t, "SEARCHING INITSTATE", true);
  InitStatePass(t);
  BeginStep(t, "SEARCHING REQUESTSTATE", true);
  RequestStatePass(t);
  BeginStep(t, "SEARCHING OPENYARD", true);
  OpenYardPass(t);
  BeginStep(t, "SEARCHING CLOSEYARD", true);
  CloseYardPass(t);
  BeginStep(t, "SEARCHING HITBYWEAPON", true);
  HitByWeaponPass(t);
  RockUnitStep(t);  // shows its status only when its pass runs
  NameLocalsAfterRockUnit(t);

  BeginStep(t, "SEARCHING SETSFXOCCUPY", true);
  NameStatics(t, StaticPass::SetSfxOccupy);
  BeginStep(t, "SEARCHING MOTIONCONTROL", true);
  MotionControlPass(t);
  BeginStep(t, "SEARCHING PIECENUM", false);
  PieceNumPass(t);
  NameFlagsAfterPieceNum(t);
  BeginStep(t, "SEARCHING RESTOREAFTERDELAY", false);
  NameStatics(t, StaticPass::RestoreAfterDelay);
  BeginStep(t, "SEARCHING DEMO", false);
  NameStatics(t, StaticPass::Demo);
  BeginStep(t, "SEARCHING QUERYNANO", false);
  NameStatics(t, StaticPass::QueryNano);
  BeginStep(t, "SEARCHING QUERY", false);
  NameStatics(t, StaticPass::Query);
  BeginStep(t, "SEARCHING RESTOREPOSITION", false);
  NameStatics(t, StaticPass::RestorePosition);
  BeginStep(t, "SEARCHING STARTBUILDING", false);
  NameStatics(t, StaticPass::StartBuilding);
  NameLocalsAfterStartBuilding(t);

  BeginStep(t, "SEARCHING SET ", false);
  SetPass(t);
  BeginStep(t, "SEARCHING SET-SIGNAL-MASK", false);
  SetSignalMaskPass(t);
  NameLocalsAfterSignalMasks(t);

  BeginStep(t, "SEARCHING BOOM", false);
  NameStatics(t, StaticPass::Boom);
  BeginStep(t, "SEARCHING FIRE", false);
  NameStatics(t, StaticPass::Fire);
  BeginStep(t, "SEARCHING MOVERATE", false);
  NameStatics(t, StaticPass::MoveRate);
  NameLocalsAfterMoveRate(t);
  BeginStep(t, "SEARCHING PIECEx", false);
  PieceXPass(t);
  NameLocalsAfterPieceX(t);
  BeginStep(t, "SEARCHING SETSPEED", false);
  NameStatics(t, StaticPass::SetSpeed);
  NameLocalsAfterSetSpeed(t);
  BeginStep(t, "SEARCHING SETDIRECTION", false);
  NameStatics(t, StaticPass::SetDirection);
  BeginStep(t, "SEARCHING ACCELERATE", false);
  NameStatics(t, StaticPass::Accelerate);
  BeginStep(t, "SEARCHING STOP", false);
  NameStatics(t, StaticPass::Stop);
  BeginStep(t, "SEARCHING AIMx", false);
  NameStatics(t, StaticPass::AimOpened);
  BeginStep(t, "SEARCHING AIMxx", false);
  NameStatics(t, StaticPass::AimClosed);
  BeginStep(t, "SEARCHING GO", false);
  NameStatics(t, StaticPass::Go);

  BeginStep(t, "REMOVING VAR-STAT", false);
  RemoveStaticVars(t);
  BeginStep(t, "SEARCHING IF ERROR", false);
  const bool errorFound = SearchErrors(t);
  Complete(t, errorFound);
}

}  // namespace quorvel
