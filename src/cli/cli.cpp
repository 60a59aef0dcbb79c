#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/modes.h"
#include "cob/file_bytes.h"
#include "cob/recorder.h"
#include "cob/result.h"
#include "open/open_command.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersionLine = "quorvel-cli 3.1\n";

constexpr const char* kTryHelp = "try quorvel-cli --help\n";

// The help's parts around the tables of modes and options.
constexpr const char* kAbout =
    "Translates compiled Total Annihilation unit scripts (COB) back into BOS\n"
    "source text, and compiles BOS sources into COB files.\n";

constexpr const char* kClosing =
    "A regular file is replaced only once the whole text is written, keeping\n"
    "its permissions; a link is followed to the file it names; devices and\n"
    "FIFOs are written through. An input is never replaced. Standard error\n"
    "gets one line per file: its path and its final status, that is the last\n"
    "status text (UNSCRIPT COMPLETED, ERREUR ERR, ERREUR VAR), why it was not\n"
    "translated or written, and the error panel's warning when a script's code\n"
    "was not where the file's tables say.\n"
    "\n"
    "Exit status: 0 every file translated (or compiled, or given back whole by\n"
    "its structured text), 1 a file could not be read, was refused, did not\n"
    "compile, did not round-trip or its output could not be written, 2 bad\n"
    "usage.\n";

// What the command line gives, one bit each, so that the checks below are
// rows over sets of them.
enum Given : uint32_t {
  kHelp = 1u << 0,
  kVersion = 1u << 1,
  kInfo = 1u << 2,
  kLiteral = 1u << 3,
  kStructured = 1u << 4,
  kVerify = 1u << 5,
  kQuiet = 1u << 6,
  kOutput = 1u << 7,
  kOutDir = 1u << 8,
  kJobs = 1u << 9,
  kCompile = 1u << 10,
  kNoWarnings = 1u << 11,
  kInclude = 1u << 12,
  kDefine = 1u << 13,
  kDialect = 1u << 14,
  kLike = 1u << 15,
};

struct Options {
  uint32_t given = 0;
  bool Has(uint32_t flags) const { return (given & flags) != 0; }
  std::vector<std::string> includeDirs;
  std::vector<std::pair<std::string, std::string>> defines;
  std::optional<std::string> dialect;
  std::optional<std::string> like;  // a shipped COB file to match
  std::optional<std::string> output;
  std::optional<std::string> outDir;
  int jobs = 0;  // 0: one per core
  std::vector<std::string> inputs;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

Error BadUsage(std::string reason) { return Fail(ErrorKind::Usage, std::move(reason)); }

// Sets an option that may be given once.
Result<void> Once(std::optional<std::string>* into, const std::string& name, const std::string& value) {
  if (*into) return BadUsage("option " + Quoted(name) + " is given twice");
  *into = value;
  return {};
}

using Apply = Result<void> (*)(Options& o, const std::string& name, const std::string& value);

Result<void> Flag(Options&, const std::string&, const std::string&) { return {}; }

Result<void> SetOutput(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.output, name, value);
}

Result<void> SetOutDir(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.outDir, name, value);
}

Result<void> SetJobs(Options& o, const std::string& name, const std::string& value) {
  int jobs = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (ec != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > 1024)
    return BadUsage("option " + Quoted(name) + " needs a number of files from 1 to 1024, not " + Quoted(value));
  o.jobs = jobs;
  return {};
}

Result<void> AddIncludeDir(Options& o, const std::string&, const std::string& value) {
  o.includeDirs.push_back(value);
  return {};
}

Result<void> AddDefine(Options& o, const std::string& name, const std::string& value) {
  const size_t equals = value.find('=');
  const std::string macro = value.substr(0, equals);
  const bool identifier =
      !macro.empty() && !(macro[0] >= '0' && macro[0] <= '9') &&
      macro.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  if (!identifier) return BadUsage("option " + Quoted(name) + " needs NAME or NAME=VALUE, not " + Quoted(value));
  o.defines.emplace_back(macro, equals == std::string::npos ? "1" : value.substr(equals + 1));
  return {};
}

// The presets and settings as the dialect's own tables list them.
std::string KnownDialectTexts() {
  std::string presets;
  for (const compiler::NamedDialect& d : compiler::KnownDialects())
    presets += (presets.empty() ? "" : ", ") + std::string(d.name);
  std::string settings;
  for (const compiler::DialectSetting& s : compiler::DialectSettings())
    settings += (settings.empty() ? "" : ", ") + std::string(s.spelling);
  return "the presets are " + presets + ", the settings " + settings;
}

Result<void> SetDialect(Options& o, const std::string& name, const std::string& value) {
  if (Result<void> once = Once(&o.dialect, name, value); !once) return once;
  const Result<compiler::Dialect> dialect = compiler::ParseDialect(value);
  if (dialect) return {};
  return BadUsage("invalid dialect " + Quoted(value) + ": " + dialect.Reason() + "; " + KnownDialectTexts());
}

Result<void> SetLike(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.like, name, value);
}

// One option: its spellings, the bit it gives, whether it takes a value and
// what it sets, and its entry in the help (the label; lines of text, the
// first beside the label). A row without spellings is an operand, shown in
// the help only. The help lists the rows in this order.
struct KnownOption {
  const char* shortName;  // "-o", or null
  const char* longName;   // "--output", or null
  Given given;
  bool takesValue;
  Apply apply;
  const char* label;
  const char* help;
};

// Where the --dialect help lists the presets and settings of the dialect
// tables.
constexpr std::string_view kDialectList = "@dialects\n";

constexpr KnownOption kOptions[] = {
    {nullptr, nullptr, Given{}, false, nullptr, "FILE.cob",
     "the file to translate; the text goes to standard output,\n"
     "each line ended by CR LF, exactly as the window saves it\n"},
    {"-o", "--output", kOutput, true, SetOutput, "-o FILE.bos",
     "write the text to FILE.bos instead; - is standard output\n"},
    {nullptr, "--out-dir", kOutDir, true, SetOutDir, "--out-dir DIR",
     "write a text for each input into DIR: NAME.cob gives\n"
     "DIR/NAME.bos; an INPUT may be a folder, searched with its\n"
     "subfolders for files ending in .cob in any letter case,\n"
     "whose subfolders are made again under DIR\n"},
    {"-j", "--jobs", kJobs, true, SetJobs, "-j N", "translate N files at a time (default: one per core)\n"},
    {nullptr, "--literal", kLiteral, false, Flag, "--literal",
     "leave out the post-processing: the lines as the pattern\n"
     "readers made them, before any renaming\n"},
    {nullptr, "--structured", kStructured, false, Flag, "--structured",
     "write the structured text instead: if, else and while\n"
     "blocks, expressions with the parentheses they need and\n"
     "constants in their units, which a BOS compiler turns back\n"
     "into the file's code; the status line counts the scripts\n"
     "written as statements. Names read as mods write them:\n"
     "arguments, statics and signals by their role, and the\n"
     "#define names of the .h files in the COB file's folder\n"
     "and in each -I DIR, whose headers it includes\n"},
    {"-q", "--quiet", kQuiet, false, Flag, "-q, --quiet", "print no status line for a file that translated cleanly\n"},
    {nullptr, "--info", kInfo, false, Flag, "--info",
     "print the information panel, the script and piece names,\n"
     "the script extents and the sorted branch targets\n"},
    {nullptr, "--verify", kVerify, false, Flag, "--verify",
     "write nothing, but compile the structured text of each\n"
     "COB file and compare its code with the file's, script by\n"
     "script: a line per file, one more for each script that\n"
     "differs, with its first differing word, and the totals\n"},
    {nullptr, "--compile", kCompile, false, Flag, "--compile",
     "compile BOS sources instead: FILE.bos gives FILE.cob\n"
     "beside it, or the file that -o names; with --out-dir,\n"
     "folders are searched for files ending in .bos; errors\n"
     "are printed as FILE:LINE:COLUMN: error: REASON, and\n"
     "warnings, about code that compiles but runs past the\n"
     "end of its script, as FILE:LINE:COLUMN: warning: REASON\n"},
    {"-w", nullptr, kNoWarnings, false, Flag, "-w", "with --compile: print no warnings\n"},
    {"-I", nullptr, kInclude, true, AddIncludeDir, "-I DIR",
     "with --compile: search DIR for #include files after the\n"
     "including file's folder; with --structured and --verify:\n"
     "read the headers in DIR too; may be given again\n"},
    {"-D", nullptr, kDefine, true, AddDefine, "-D NAME[=VALUE]",
     "with --compile: #define NAME VALUE (1 without a value)\n"
     "before the source; may be given again\n"},
    {nullptr, "--dialect", kDialect, true, SetDialect, "--dialect SETTINGS",
     "with --compile, --structured or --verify: the\n"
     "conventions of another compiler\n"
     "of the shipped files, as a preset or settings separated\n"
     "by commas, each changing what stands before it:\n"
     "@dialects\n"
     "A source may carry its own: a line\n"
     "'#pragma quorvel dialect SETTINGS' before its first\n"
     "declaration; --dialect wins over it, with a warning.\n"
     "The structured text writes that line when the file\n"
     "needs settings other than the default, and its\n"
     "constants in the units --dialect names\n"},
    {nullptr, "--like", kLike, true, SetLike, "--like SHIPPED.cob",
     "with --compile: compile in the settings that give\n"
     "the most scripts of SHIPPED.cob as they are there, say\n"
     "how many and with which --dialect, and for each script\n"
     "that differs its first differing word and source line\n"},
    {"-h", "--help", kHelp, false, Flag, "-h, --help", "print this help\n"},
    {nullptr, "--version", kVersion, false, Flag, "--version", "print the version\n"},
};

// The modes of the command line and their usage lines, in the order the
// help gives them; `BatchMode` and `RunCli` pick the one a checked command
// line asks for.
struct ModeRow {
  const char* name;
  std::vector<const char*> usage;
};

const std::vector<ModeRow>& Modes() {
  static const std::vector<ModeRow> modes = {
      {"translation",
       {"[--literal | --structured] [-q] [-o FILE.bos] FILE.cob",
        "[--literal | --structured] [-q] [-j N] --out-dir DIR INPUT..."}},
      {"info", {"--info FILE.cob"}},
      {"structured", {"--structured [-I DIR]... [--dialect SETTINGS] [-o FILE.bos] FILE.cob"}},
      {"verify", {"--verify [-q] [-j N] [-I DIR]... [--dialect SETTINGS] INPUT..."}},
      {"compile",
       {"--compile [-w] [-I DIR]... [-D NAME[=VALUE]]... [--dialect SETTINGS] [-o FILE.cob] FILE.bos",
        "--compile [-w] [-I DIR]... [-D NAME[=VALUE]]... --like SHIPPED.cob [-o FILE.cob] FILE.bos",
        "--compile [-w] [-I DIR]... [-q] [-j N] --out-dir DIR INPUT..."}},
  };
  return modes;
}

// "  LABEL  first line" and the lines after it under the first, the label
// padded to `column`; `indent` goes before every line.
void AddEntry(std::string& text, size_t indent, size_t column, std::string_view label, std::string_view lines) {
  bool first = true;
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    text.append(indent, ' ');
    if (first && !label.empty()) {
      text += label;
      text.append(label.size() + 2 <= column ? column - label.size() : 2, ' ');
    } else {
      text.append(column, ' ');
    }
    text += line;
    text += '\n';
    first = false;
  }
}

// Words separated by ", " and wrapped before `width`, each line after
// `indent` spaces.
void AddWrapped(std::string& text, size_t indent, size_t width, const std::vector<std::string>& words) {
  std::string line(indent, ' ');
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string word = words[k] + (k + 1 < words.size() ? "," : "");
    if (line.size() > indent && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line.assign(indent, ' ');
    }
    line += (line.size() > indent ? " " : "") + word;
  }
  text += line + "\n";
}

// The presets and settings of the dialect tables, as the --dialect entry
// lists them.
void AddDialects(std::string& text) {
  constexpr size_t kIndent = 19;
  std::vector<std::string> presets;
  for (const compiler::NamedDialect& d : compiler::KnownDialects())
    presets.push_back(std::string(d.name) + (presets.empty() ? " (the default)" : ""));
  presets.front() = "presets: " + presets.front();
  AddWrapped(text, kIndent, 79, presets);
  for (const compiler::DialectSetting& s : compiler::DialectSettings()) AddEntry(text, kIndent, 17, s.spelling, s.help);
}

std::string UsageText() {
  std::string text;
  bool first = true;
  for (const ModeRow& mode : Modes()) {
    for (const char* line : mode.usage) {
      text += first ? "Usage: quorvel-cli " : "       quorvel-cli ";
      text += line;
      text += '\n';
      first = false;
    }
  }
  text += "\n";
  text += kAbout;
  text += "\n";
  for (const KnownOption& option : kOptions) {
    const std::string_view help = option.help;
    const size_t list = help.find(kDialectList);
    if (list == std::string_view::npos) {
      AddEntry(text, 2, 15, option.label, help);
      continue;
    }
    AddEntry(text, 2, 15, option.label, help.substr(0, list));
    AddDialects(text);
    AddEntry(text, 2, 15, "", help.substr(list + kDialectList.size()));
  }
  text += "\n";
  text += kClosing;
  return text;
}

// The number of single-letter slips (a letter added, dropped, changed, or
// two neighbours swapped) between two spellings.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean --out-dir?" for the option spelled nearest to `name`, when
// one is near enough to be a slip (a third of its letters at most), or "".
// A long option written with one dash counts as that option.
std::string NearestOption(const std::string& name) {
  const std::string asLong = name.size() > 2 && name[1] != '-' ? "-" + name : name;
  const char* best = nullptr;
  size_t bestDistance = 0;
  for (const KnownOption& option : kOptions) {
    if (option.longName == nullptr) continue;
    const size_t distance = EditDistance(asLong, option.longName);
    if (best == nullptr || distance < bestDistance) {
      best = option.longName;
      bestDistance = distance;
    }
  }
  if (best == nullptr || bestDistance * 3 > std::string_view(best).size() - 2) return "";
  return std::string("; did you mean ") + best + "?";
}

// Parses the arguments in the manner of getopt_long: "--name=value",
// "--name value", "-xvalue", "-x value"; "--" ends the options and "-" is
// an input.
Result<Options> ParseOptions(int argc, const char* const* argv) {
  Options options;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    const bool isLong = arg[1] == '-';
    // The spelling and the value written into the same argument, if any.
    const size_t split = isLong ? arg.find('=') : 2;
    const std::string name = arg.substr(0, split);
    std::optional<std::string> attached;
    if (split < arg.size()) attached = arg.substr(split + (isLong ? 1 : 0));

    const KnownOption* known = nullptr;
    for (const KnownOption& candidate : kOptions) {
      const char* spelling = isLong ? candidate.longName : candidate.shortName;
      if (spelling != nullptr && name == spelling) known = &candidate;
    }
    if (known == nullptr) return BadUsage("unknown option " + Quoted(arg) + NearestOption(isLong ? name : arg));
    if (!known->takesValue && attached && !isLong) return BadUsage("unknown option " + Quoted(arg));
    if (!known->takesValue && attached) return BadUsage("option " + Quoted(name) + " takes no value");
    std::string value;
    if (known->takesValue) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      if (value.empty()) return BadUsage("option " + Quoted(name) + " needs a value");
    }
    options.given |= known->given;
    if (Result<void> applied = known->apply(options, name, value); !applied) return applied.Err();
  }
  return options;
}

// What the inputs must be for a check to apply.
enum class Inputs : uint8_t { Any, None, Several, Folder };

// A check of a whole command line: it applies when every option of `when`
// is given, none of `unless`, at least one of `refused` (when there are
// any) and the inputs are as `inputs` says. Then the command line is wrong
// for `message` ("%" stands for the input, "@" for the kind of file it
// reads, "#" for what it makes), or complete as it is when there is none.
struct Check {
  uint32_t when;
  uint32_t unless;
  uint32_t refused;
  Inputs inputs;
  const char* message;
};

constexpr uint32_t kCompileOnly = kDefine | kLike | kNoWarnings;

// The checks in the order they are made; the first that applies decides.
constexpr Check kChecks[] = {
    {kVerify, 0, kCompile | kInfo | kLiteral | kStructured | kOutput | kOutDir, Inputs::Any,
     "--verify writes nothing; it takes no -o, --out-dir, --literal, --structured, --info or --compile"},
    {kVerify, 0, kCompileOnly, Inputs::Any, "-w, -D and --like are for --compile"},
    {kVerify, 0, 0, Inputs::None, "no COB file given"},
    {kVerify, 0, 0, Inputs::Any, nullptr},
    {kCompile, 0, kStructured, Inputs::Any, "--compile takes no --structured"},
    {kCompile, 0, kInfo | kLiteral, Inputs::Any, "--compile takes no --info or --literal"},
    {0, kCompile, kCompileOnly, Inputs::Any, "-w, -D and --like are for --compile"},
    {0, kCompile | kStructured, kDialect, Inputs::Any, "--dialect is for --compile, --structured and --verify"},
    {0, kCompile | kStructured, kInclude, Inputs::Any, "-I is for --compile, --structured and --verify"},
    {kLike, 0, kDialect, Inputs::Any, "--like finds the dialect itself; it takes no --dialect"},
    {kLike, 0, kOutDir, Inputs::Any, "--like compares one BOS file with one COB file"},
    {kLike, 0, 0, Inputs::Several, "--like compares one BOS file with one COB file"},
    {0, 0, 0, Inputs::None, "no @ file given"},
    {kStructured, 0, kLiteral, Inputs::Any, "--structured and --literal cannot be given together"},
    {kInfo, 0, kStructured, Inputs::Any, "--info prints the panel only; it takes no --structured"},
    {kInfo, 0, kLiteral | kOutput | kOutDir, Inputs::Any,
     "--info prints the panel only; it takes no -o, --out-dir or --literal"},
    {kInfo, 0, 0, Inputs::Several, "--info takes one COB file"},
    {kInfo, 0, 0, Inputs::Any, nullptr},
    {kOutput, 0, kOutDir, Inputs::Any, "-o and --out-dir cannot be given together"},
    {kOutDir, 0, 0, Inputs::Any, nullptr},
    {0, 0, 0, Inputs::Folder, "% is a folder: give --out-dir DIR for the #"},
    {0, 0, 0, Inputs::Several, "several @ files need --out-dir DIR for their #"},
};

// The first input that is a folder, if any.
const std::string* FolderInput(const Options& o) {
  std::error_code ec;
  for (const std::string& input : o.inputs)
    if (fs::is_directory(input, ec)) return &input;
  return nullptr;
}

Result<void> CheckOptions(const Options& o) {
  for (const Check& check : kChecks) {
    if ((o.given & check.when) != check.when || o.Has(check.unless)) continue;
    if (check.refused != 0 && !o.Has(check.refused)) continue;
    const std::string* folder = nullptr;
    switch (check.inputs) {
      case Inputs::Any: break;
      case Inputs::None:
        if (!o.inputs.empty()) continue;
        break;
      case Inputs::Several:
        if (o.inputs.size() < 2) continue;
        break;
      case Inputs::Folder:
        if ((folder = FolderInput(o)) == nullptr) continue;
        break;
    }
    if (check.message == nullptr) return {};
    const bool compile = o.Has(kCompile);
    std::string message;
    for (const char* c = check.message; *c != '\0'; ++c) {
      if (*c == '%')
        message += Quoted(*folder);
      else if (*c == '@')
        message += compile ? "BOS" : "COB";
      else if (*c == '#')
        message += compile ? "COB files" : "texts";
      else
        message += *c;
    }
    return BadUsage(message);
  }
  return {};
}

// The panel and the lists as the recorder holds them; the branch targets of
// the file when it was loaded.
void PrintInfo(const CobFile* file, const Recorder& r, std::ostream& out) {
  for (int i = 0; i < kInfoLabelCount; ++i) out << kInfoCaptions[i] << r.infoLabels[static_cast<size_t>(i)] << "\n";
  out << "Script names :\n";
  for (const std::string& name : r.lscript) out << name << "\n";
  out << "Piece names :\n";
  for (const std::string& name : r.lpieces) out << name << "\n";
  out << "Script extents :\n";
  for (const std::string& line : r.pscript) out << line << "\n";
  out << "Branch targets :\n";
  if (file != nullptr)
    for (int32_t target : file->BranchTargets()) out << target << "\n";
}

int RunInfo(const std::string& input, std::ostream& out, std::ostream& err) {
  Recorder recorder;
  recorder.keepLog = false;
  LineList lines;
  const std::string fullPath = FullPath(input);
  recorder.SetInfoLabel(InfoLabel::Label14, fullPath);
  // The panel translates nothing: it reads files as long as the structured
  // text does.
  Result<std::vector<uint8_t>> bytes = ReadInputFile(input, kLongCobBytes + 1);
  if (!bytes) {
    err << "quorvel-cli: " << fullPath << ": " << bytes.Reason() << "\n";
    return 1;
  }
  const bool text = LooksLikeSourceText(*bytes);
  const OpenResult loaded = LoadCobBytes(recorder, lines, fullPath, std::move(bytes).Value(), kLongCobBytes);
  if (!loaded.file) {
    if (text) {
      err << "quorvel-cli: " << fullPath
          << " looks like BOS source, not a COB file; quorvel-cli --compile compiles it\n";
      return 1;
    }
    // A header that cannot be real is still shown.
    if (loaded.refusal && loaded.refusal->header) PrintInfo(nullptr, recorder, out);
    err << "quorvel-cli: " << loaded.message << "\n";
    return 1;
  }
  PrintInfo(&*loaded.file, recorder, out);
  return 0;
}

// Where a batch run writes: nowhere for --verify, else --out-dir, -o, or
// beside the source for a COB file, which is no text for a terminal.
Destination DestinationOf(const Options& o) {
  if (o.Has(kVerify)) return {Destination::Kind::Nowhere, ""};
  if (o.outDir) return {Destination::Kind::Folder, *o.outDir};
  if (o.output) return {Destination::Kind::File, *o.output};
  if (o.Has(kCompile)) return {Destination::Kind::File, fs::path(o.inputs.front()).replace_extension(".cob").string()};
  return {};
}

// The batch mode a checked command line asks for.
Mode BatchMode(const Options& o) {
  if (o.Has(kCompile)) {
    compiler::CompileOptions compile;
    compile.includeDirs = o.includeDirs;
    compile.defines = o.defines;
    // Checked by the option's parser already.
    if (o.dialect) compile.dialect = compiler::ParseDialect(*o.dialect).Optional();
    const bool warnings = !o.Has(kNoWarnings);
    return o.like ? CompileLikeMode(compile, *o.like, warnings) : CompileMode(compile, warnings);
  }
  decompiler::StructuredOptions structured;
  if (o.dialect) structured.dialect = compiler::ParseDialect(*o.dialect).Optional();
  if (o.Has(kVerify)) return VerifyMode(structured, o.includeDirs);
  if (o.Has(kStructured)) return StructuredMode(structured, o.includeDirs);
  return TranslationMode(o.Has(kLiteral));
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  Result<Options> options = ParseOptions(argc, argv);
  if (options && options->Has(kHelp)) {
    out << UsageText();
    return 0;
  }
  if (options && options->Has(kVersion)) {
    out << kVersionLine;
    return 0;
  }
  const Result<void> checked = options ? CheckOptions(*options) : Result<void>(options.Err());
  if (!checked) {
    err << "quorvel-cli: " << checked.Reason() << "\n" << kTryHelp;
    return 2;
  }
  const Options& o = *options;
  if (o.Has(kInfo)) return RunInfo(o.inputs.front(), out, err);
  const BatchSettings settings{o.jobs, o.Has(kQuiet), errIsTerminal};
  return RunBatch(BatchMode(o), o.inputs, DestinationOf(o), settings, out, err);
}

}  // namespace quorvel
