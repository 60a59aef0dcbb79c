#include "decompiler/names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "cob/fixed_tables.h"
#include "cob/words.h"
#include "compiler/engine_names.h"
#include "compiler/lexer.h"
#include "compiler/parser.h"

namespace quorvel::decompiler {

namespace {

// A script's name as a role: the name folded to lower case with its weapon
// taken off. AimWeapon2 and AimSecondary are both ("aim", 2); FirePrimary
// and FireWeapon1 ("fire", 1); Killed ("killed", 0).
struct ScriptRole {
  std::string base;
  int weapon = 0;
};

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

ScriptRole RoleOf(const std::string& name) {
  ScriptRole r;
  r.base = compiler::FoldLower(name);
  static constexpr std::string_view kOrdinals[] = {"primary", "secondary", "tertiary"};
  for (int k = 0; k < 3; ++k) {
    if (EndsWith(r.base, kOrdinals[k]) && r.base.size() > kOrdinals[k].size()) {
      r.base.resize(r.base.size() - kOrdinals[k].size());
      r.weapon = k + 1;
      return r;
    }
  }
  size_t digits = r.base.size();
  while (digits > 0 && r.base[digits - 1] >= '0' && r.base[digits - 1] <= '9') --digits;
  if (digits < r.base.size() && digits > 0 && r.base.size() - digits <= 3) {
    r.weapon = std::stoi(r.base.substr(digits));
    r.base.resize(digits);
    if (EndsWith(r.base, "weapon") && r.base.size() > 6) r.base.resize(r.base.size() - 6);
  }
  return r;
}

// Compared as views: a length apart needs no look at the bytes.
bool Is(const ScriptRole& r, std::initializer_list<std::string_view> bases) {
  for (std::string_view b : bases)
    if (r.base == b) return true;
  return false;
}

// The customary names of the arguments and locals of the engine's call-ins
// and of the scripts that mods share, in slot order. The counts are how many
// of the real sources studied name them so, of those with that many slots.
struct SlotRow {
  std::string_view base;
  bool perWeapon;  // the row is for the weapon's scripts (AimWeaponN, AimPrimary)
  bool piece;      // the first slot hands the engine a piece number
  const char* names[3];
};

constexpr SlotRow kSlotRows[] = {
    {"aim", true, false, {"heading", "pitch"}},                                // 214 of 232
    {"aimfrom", true, true, {"piecenum"}},                                     // 225 of 229
    {"query", true, true, {"piecenum"}},                                       // 256 of 260
    {"sweetspot", false, true, {"piecenum"}},                                  // 302 of 302
    {"querynanopiece", false, true, {"piecenum"}},                             // 86 of 86
    {"querybuildinfo", false, true, {"piecenum"}},                             // 40 of 40
    {"querylandingpad", false, true, {"piecenum"}},                            // the engine's: a piece back
    {"querytransport", false, true, {"piecenum"}},                             // the engine's: a piece back
    {"killed", false, false, {"severity", "corpsetype"}},                      // 306 of 306
    {"hitbyweapon", false, false, {"anglex", "anglez"}},                       // 18 of 33
    {"rockunit", false, false, {"anglex", "anglez"}},                          // 16 of 16
    {"smokeunit", false, false, {"healthpercent", "sleeptime", "smoketype"}},  // 279 of 279
    {"requeststate", false, false, {"requestedstate", "currentstate"}},        // 157 of 157
    {"motioncontrol", false, false, {"moving", "aiming", "justmoved"}},        // 33 of 34
    {"setdirection", false, false, {"heading", "spd"}},                        // 25 of 26
    {"rockonwaves", false, false, {"rockdir", "rockang", "rockspeed"}},        // 23 of 24
    {"startmoving", false, false, {"waketime"}},                               // 23 of 24
    {"startbuilding", false, false, {"heading", "pitch"}},                     // 21 of 39
    {"setsfxoccupy", false, false, {"state"}},                                 // 9 of 14
    {"transportpickup", false, false, {"unitid"}},                             // 5 of 5
    {"transportdrop", false, false, {"unitid", "position"}},                   // 5 of 5
};

const SlotRow* SlotRowOf(const ScriptRole& r) {
  for (const SlotRow& row : kSlotRows)
    if (r.base == row.base && (row.perWeapon ? r.weapon > 0 : r.weapon == 0)) return &row;
  return nullptr;
}

// What the code does with one static variable.
struct StaticUse {
  std::vector<std::pair<int32_t, int32_t>> writes;  // (script, value expression)
  std::vector<int32_t> readers;                     // scripts that read it
  std::vector<int32_t> conditionIn;                 // scripts that test it as a whole condition
};

struct SlotUse {
  std::vector<int32_t> writes;  // value expressions
  bool condition = false;
};

class Survey {
 public:
  Survey(const Tree& tree, size_t scriptCount, int32_t staticCount) : t_(tree) {
    statics.resize(static_cast<size_t>(std::max(staticCount, 0)));
    slots.resize(scriptCount);
  }

  void Script(int32_t script, const Block& body) {
    script_ = script;
    Walk(body);
  }

  std::vector<StaticUse> statics;
  std::vector<std::vector<SlotUse>> slots;
  // Signal masks: (mask, script) for each signal and set-signal-mask of a constant.
  std::vector<std::pair<int32_t, int32_t>> masks;

 private:
  SlotUse& Slot(int32_t slot) {
    auto& list = slots[static_cast<size_t>(script_)];
    if (list.size() <= static_cast<size_t>(slot)) list.resize(static_cast<size_t>(slot) + 1);
    return list[static_cast<size_t>(slot)];
  }

  void Walk(const Block& block) {
    for (int k = 0; k < block.count; ++k) {
      const Stmt& s = stmts_[items_[block.first + k]];
      for (int v = 0; v < s.valueCount; ++v) Visit(kids_[s.firstValue + v], false);
      switch (s.kind) {
        case StmtKind::Assign:
          if (s.opcode == OP_POP_STATIC && s.operand[0] >= 0 && static_cast<size_t>(s.operand[0]) < statics.size())
            statics[static_cast<size_t>(s.operand[0])].writes.push_back({script_, kids_[s.firstValue + 0]});
          else if (s.opcode == OP_POP_LOCAL && s.operand[0] >= 0)
            Slot(s.operand[0]).writes.push_back(kids_[s.firstValue + 0]);
          break;
        case StmtKind::If:
        case StmtKind::While: {
          const int32_t c = kids_[s.firstValue + 0];
          Expr(c, true);
          const struct Expr& e = exprs_[static_cast<size_t>(c)];
          if (e.kind == ExprKind::Static && static_cast<size_t>(e.value) < statics.size())
            statics[static_cast<size_t>(e.value)].conditionIn.push_back(script_);
          Walk(s.body);
          if (s.hasElse) Walk(s.elseBody);
          break;
        }
        case StmtKind::Command:
          if ((s.opcode == OP_SIGNAL || s.opcode == OP_SET_SIGNAL_MASK) && s.valueCount == 1) {
            const struct Expr& e = exprs_[static_cast<size_t>(kids_[s.firstValue + 0])];
            if (e.kind == ExprKind::Constant && e.value > 0) masks.push_back({e.value, script_});
          }
          break;
        default: break;
      }
    }
  }

  // Constants, the most values, tell nothing: passed over without a call.
  void Visit(int32_t index, bool truth) {
    if (exprs_[static_cast<size_t>(index)].kind != ExprKind::Constant) Expr(index, truth);
  }

  // `truth`: the value is taken as true or false here.
  void Expr(int32_t index, bool truth) {
    const struct Expr& e = exprs_[static_cast<size_t>(index)];
    switch (e.kind) {
      case ExprKind::Static:
        if (static_cast<size_t>(e.value) < statics.size()) {
          StaticUse& u = statics[static_cast<size_t>(e.value)];
          if (u.readers.empty() || u.readers.back() != script_) u.readers.push_back(script_);
        }
        return;
      case ExprKind::Local:
        if (e.value >= 0) Slot(e.value).condition |= truth;
        return;
      case ExprKind::Not: Visit(kids_[static_cast<size_t>(e.firstKid)], true); return;
      case ExprKind::Binary: {
        const bool logic = e.opcode == OP_AND || e.opcode == OP_OR || e.opcode == OP_XOR;
        Visit(kids_[static_cast<size_t>(e.firstKid)], logic);
        Visit(kids_[static_cast<size_t>(e.firstKid + 1)], logic);
        return;
      }
      case ExprKind::Rand:
      case ExprKind::UnitValue:
        for (int k = 0; k < (e.kind == ExprKind::Rand ? 2 : 1); ++k)
          Visit(kids_[static_cast<size_t>(e.firstKid + k)], false);
        return;
      case ExprKind::Get:
        for (int k = 0; k < 5; ++k) Visit(kids_[static_cast<size_t>(e.firstKid + k)], false);
        return;
      case ExprKind::Constant: return;
    }
  }

  const Tree& t_;
  // The tree's nodes, complete before the survey: held here, not loaded
  // again after every use stored.
  const Stmt* stmts_ = t_.stmts.data();
  const int32_t* items_ = t_.items.data();
  const struct Expr* exprs_ = t_.exprs.data();
  const int32_t* kids_ = t_.kids.data();
  int32_t script_ = 0;
};

// Every value written is the constant 0 or 1, and there is one.
bool OnlyTruthValues(const Tree& t, const std::vector<int32_t>& values) {
  if (values.empty()) return false;
  for (int32_t v : values) {
    const Expr& e = t.exprs[static_cast<size_t>(v)];
    if (e.kind != ExprKind::Constant || (e.value != 0 && e.value != 1)) return false;
  }
  return true;
}

// `get NAME` of the unit value, found anywhere in the expression.
bool Reads(const Tree& t, int32_t index, int32_t unitValue) {
  const Expr& e = t.exprs[static_cast<size_t>(index)];
  if (e.kind == ExprKind::UnitValue) {
    const Expr& k = t.Kid(e, 0);
    return k.kind == ExprKind::Constant && k.value == unitValue;
  }
  const int kids = e.kind == ExprKind::Binary || e.kind == ExprKind::Rand ? 2 : e.kind == ExprKind::Not ? 1 : 0;
  for (int k = 0; k < kids; ++k)
    if (Reads(t, t.kids[static_cast<size_t>(e.firstKid + k)], unitValue)) return true;
  return false;
}

// The roles of static variables that the code shows, in the order they are
// tried, each with the name mods give it. A static takes the first that fits.
struct StaticRole {
  const char* name;  // "gun_" is numbered by the weapon
  std::function<bool(const Tree&, const std::vector<ScriptRole>&, const StaticUse&, int* weapon)> fits;
};

bool WrittenIn(const std::vector<ScriptRole>& roles, const StaticUse& u,
               std::initializer_list<std::string_view> bases) {
  for (const auto& [script, value] : u.writes)
    if (Is(roles[static_cast<size_t>(script)], bases)) return true;
  return false;
}

const std::vector<StaticRole>& StaticRoles() {
  static const std::vector<StaticRole> roles = {
      // The state-change scripts: the flag tested first, and the state asked for.
      {"statechg_StateChanging",
       [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u, int*) {
         for (int32_t s : u.conditionIn)
           if (Is(r[static_cast<size_t>(s)], {"requeststate"})) return true;
         return false;
       }},
      {"statechg_DesiredState",
       [](const Tree& t, const std::vector<ScriptRole>& r, const StaticUse& u, int*) {
         for (const auto& [s, v] : u.writes)
           if (Is(r[static_cast<size_t>(s)], {"requeststate"}) &&
               t.exprs[static_cast<size_t>(v)].kind == ExprKind::Local)
             return true;
         return false;
       }},
      {"restore_delay", [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u,
                           int*) { return WrittenIn(r, u, {"setmaxreloadtime"}); }},
      {"bMoving",
       [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u, int*) {
         return WrittenIn(r, u, {"startmoving", "stopmoving"});
       }},
      {"unitviewer", [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u,
                        int*) { return WrittenIn(r, u, {"demo"}); }},
      {"spray", [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u,
                   int*) { return WrittenIn(r, u, {"querynanopiece"}); }},
      {"gun_",
       [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u, int* weapon) {
         for (const auto& [s, v] : u.writes) {
           const ScriptRole& role = r[static_cast<size_t>(s)];
           if (role.base == "fire" && role.weapon > 0) {
             *weapon = role.weapon;
             return true;
           }
         }
         return false;
       }},
      {"moveSpeed",
       [](const Tree& t, const std::vector<ScriptRole>&, const StaticUse& u, int*) {
         for (const auto& [s, v] : u.writes) {
           const Expr& e = t.exprs[static_cast<size_t>(v)];
           if (e.kind == ExprKind::UnitValue && Reads(t, v, 75)) return true;
         }
         return false;
       }},
      {"currentSpeed",
       [](const Tree& t, const std::vector<ScriptRole>&, const StaticUse& u, int*) {
         for (const auto& [s, v] : u.writes)
           if (Reads(t, v, 29)) return true;
         return false;
       }},
      {"bAiming",
       [](const Tree&, const std::vector<ScriptRole>& r, const StaticUse& u, int*) {
         bool read = false;
         for (int32_t s : u.readers) read |= Is(r[static_cast<size_t>(s)], {"motioncontrol"});
         return read && WrittenIn(r, u, {"aim"});
       }},
      {"oldHead",
       [](const Tree& t, const std::vector<ScriptRole>& r, const StaticUse& u, int*) {
         for (const auto& [s, v] : u.writes) {
           const Expr& e = t.exprs[static_cast<size_t>(v)];
           if (Is(r[static_cast<size_t>(s)], {"setdirection"}) && e.kind == ExprKind::Local && e.value == 0)
             return true;
         }
         return false;
       }},
  };
  return roles;
}

// The signal of a script by its role: the aim scripts', the moving, the
// activating and the building scripts'. "" for any other script.
std::string SignalOf(const ScriptRole& r) {
  if (r.base == "aim" && r.weapon > 0) return r.weapon == 1 ? "SIG_AIM" : "SIG_AIM_" + std::to_string(r.weapon);
  if (Is(r, {"targetcleared"})) return "SIG_AIM";
  if (Is(r, {"startmoving", "stopmoving"})) return "SIG_MOVE";
  if (Is(r, {"activate", "deactivate"})) return "SIG_ACTIVATE";
  if (Is(r, {"startbuilding", "stopbuilding"})) return "SIG_BUILD";
  return "";
}

}  // namespace

bool NameSpace::Free(const std::string& name) const {
  const std::string folded = compiler::FoldLower(name);
  if (name.empty() || taken_.count(folded) || compiler::IsReserved(folded)) return false;
  return headers_ == nullptr || !headers_->macros.count(name);
}

std::string NameSpace::Claim(const std::string& name) {
  const bool digitEnd = !name.empty() && name.back() >= '0' && name.back() <= '9';
  for (int k = 1; k < 100; ++k) {
    const std::string candidate = k == 1 ? name : name + (digitEnd ? "_" : "") + std::to_string(k);
    if (Free(candidate)) {
      taken_.insert(compiler::FoldLower(candidate));
      return candidate;
    }
  }
  return "";
}

bool NameSpace::ClaimLocal(const std::string& name, std::vector<std::string>& local) const {
  if (!Free(name)) return false;
  std::string folded = compiler::FoldLower(name);
  if (std::find(local.begin(), local.end(), folded) != local.end()) return false;
  local.push_back(std::move(folded));
  return true;
}

RoleNames NameByRole(const Tree& tree, const std::vector<ScriptStructure>& scripts,
                     const std::vector<std::string>& scriptNames, int32_t staticCount, NameSpace& space) {
  RoleNames out;
  const size_t n = scripts.size();
  std::vector<ScriptRole> roles;
  for (const std::string& name : scriptNames) roles.push_back(RoleOf(name));
  Survey survey(tree, n, staticCount);
  for (size_t k = 0; k < n; ++k) survey.Script(static_cast<int32_t>(k), scripts[k].body);

  // Statics by role; the first static of a role takes its name, the others
  // numbered ones. A static of no role keeps its plain name.
  out.statics.assign(survey.statics.size(), "");
  out.flagStatics.assign(survey.statics.size(), false);
  for (size_t k = 0; k < survey.statics.size(); ++k) {
    const StaticUse& u = survey.statics[k];
    for (const StaticRole& role : StaticRoles()) {
      int weapon = 0;
      if (!role.fits(tree, roles, u, &weapon)) continue;
      const std::string name = std::string(role.name) + (weapon > 0 ? std::to_string(weapon) : "");
      out.statics[k] = space.Claim(name);
      break;
    }
    std::vector<int32_t> values;
    for (const auto& [s, v] : u.writes) values.push_back(v);
    // Authors who name a flag by its role write TRUE and FALSE into it,
    // tested or only copied (bAiming); a static of no role that holds 0 and
    // 1 may as well hold two pieces.
    out.flagStatics[k] = !out.statics[k].empty() && OnlyTruthValues(tree, values);
  }

  // Signals: each mask takes the name that most of its uses give it.
  std::map<int32_t, std::map<std::string, int>> votes;
  for (const auto& [mask, script] : survey.masks) {
    const std::string name = SignalOf(roles[static_cast<size_t>(script)]);
    if (!name.empty()) ++votes[mask][name];
  }
  std::vector<std::pair<int, std::pair<int32_t, std::string>>> chosen;  // (-uses, (mask, name))
  for (const auto& [mask, names] : votes) {
    auto best = names.begin();
    for (auto it = names.begin(); it != names.end(); ++it)
      if (it->second > best->second) best = it;
    chosen.push_back({-best->second, {mask, best->first}});
  }
  std::sort(chosen.begin(), chosen.end());
  for (const auto& [uses, pick] : chosen)
    if (std::string name = space.Claim(pick.second); !name.empty()) out.signalNames[pick.first] = name;

  // Arguments and locals by the script's role.
  out.slotNames.resize(n);
  out.flagSlots.resize(n);
  out.pieceSlots.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const std::vector<SlotUse>& used = survey.slots[k];
    const int32_t count = std::max<int32_t>(scripts[k].leadingLocals, static_cast<int32_t>(used.size()));
    if (count == 0) continue;  // most scripts: nothing to name
    out.slotNames[k].resize(static_cast<size_t>(count));
    out.flagSlots[k].resize(static_cast<size_t>(count));
    out.pieceSlots[k].resize(static_cast<size_t>(count));
    const SlotRow* row = SlotRowOf(roles[k]);
    std::vector<std::string> local;  // a few names at most: a row has three
    for (int32_t slot = 0; slot < count; ++slot) {
      const char* name = row != nullptr && slot < 3 ? row->names[slot] : nullptr;
      if (name != nullptr && space.ClaimLocal(name, local)) out.slotNames[k][static_cast<size_t>(slot)] = name;
    }
    if (row != nullptr && row->piece && count > 0) out.pieceSlots[k][0] = true;
    for (size_t slot = 0; slot < used.size(); ++slot)
      out.flagSlots[k][slot] = used[slot].condition && OnlyTruthValues(tree, used[slot].writes);
  }
  return out;
}

std::string HeaderConstantName(const ModHeaders& headers, ConstantKind kind, int32_t value) {
  // A name the game gives this value in this place, when the headers define it so.
  const std::string own = GameConstantName(kind, value);
  if (!own.empty() && headers.ValueOf(own) == value) return own;
  // Else a name of the headers with this value that is no name of another
  // kind: the flags and effect types that mods add (NOHEATCLOUD, UNIT_SFX1).
  // The game's names of each kind, gathered once.
  static const std::array<std::unordered_set<std::string>, 3> kindNames = [] {
    const FixedNameTables& fixed = FixedTables();
    std::array<std::unordered_set<std::string>, 3> out;
    out[static_cast<size_t>(ConstantKind::ExplodeFlag)].insert(fixed.explodeTypes.begin(), fixed.explodeTypes.end());
    out[static_cast<size_t>(ConstantKind::EffectType)].insert(fixed.sfxTypes.begin(), fixed.sfxTypes.end());
    out[static_cast<size_t>(ConstantKind::UnitValue)].insert(fixed.unitValues.begin(), fixed.unitValues.end());
    for (const compiler::EngineName& n : compiler::EngineNames())
      out[static_cast<size_t>(n.kind)].insert(std::string(n.name));
    return out;
  }();
  for (const HeaderDefine& d : headers.defines) {
    if (d.value != value || !headers.ValueOf(d.name)) continue;
    bool other = false;
    for (ConstantKind k : {ConstantKind::ExplodeFlag, ConstantKind::EffectType, ConstantKind::UnitValue})
      other |= k != kind && kindNames[static_cast<size_t>(k)].count(d.name) > 0;
    if (!other) return d.name;
  }
  return "";
}

std::string GameConstantName(ConstantKind kind, int32_t value) {
  const FixedNameTables& fixed = FixedTables();
  const TextTable& table = kind == ConstantKind::ExplodeFlag  ? fixed.explodeTypes
                           : kind == ConstantKind::EffectType ? fixed.sfxTypes
                                                              : fixed.unitValues;
  std::string name = Slot(table, value);
  // The engine's flags and effect types beyond the fixed table are named only
  // where a header defines them: a mod that leaves them out writes numbers.
  if (name.empty() && kind == ConstantKind::UnitValue) name = compiler::EngineNameOf(kind, value);
  return name;
}

}  // namespace quorvel::decompiler
