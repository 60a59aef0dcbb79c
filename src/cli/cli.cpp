#include "cli/cli.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cob/file_bytes.h"
#include "cli/modes.h"
#include "cob/recorder.h"
#include "open/open_command.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersion = "quorvel-cli 3.1\n";

constexpr const char* kTryHelp = "try quorvel-cli --help\n";

constexpr const char* kUsage =
    "Usage: quorvel-cli [--literal | --structured] [-q] [-o FILE.bos] FILE.cob\n"
    "       quorvel-cli [--literal | --structured] [-q] [-j N] --out-dir DIR INPUT...\n"
    "       quorvel-cli --info FILE.cob\n"
    "       quorvel-cli --structured [-I DIR]... [--dialect SETTINGS] [-o FILE.bos] FILE.cob\n"
    "       quorvel-cli --verify [-q] [-j N] [-I DIR]... [--dialect SETTINGS] INPUT...\n"
    "       quorvel-cli --compile [-w] [-I DIR]... [-D NAME[=VALUE]]... [--dialect SETTINGS] [-o FILE.cob] FILE.bos\n"
    "       quorvel-cli --compile [-w] [-I DIR]... [-D NAME[=VALUE]]... --like SHIPPED.cob [-o FILE.cob] FILE.bos\n"
    "       quorvel-cli --compile [-w] [-I DIR]... [-q] [-j N] --out-dir DIR INPUT...\n"
    "\n"
    "Translates compiled Total Annihilation unit scripts (COB) back into BOS\n"
    "source text, and compiles BOS sources into COB files.\n"
    "\n"
    "  FILE.cob       the file to translate; the text goes to standard output,\n"
    "                 each line ended by CR LF, exactly as the window saves it\n"
    "  -o FILE.bos    write the text to FILE.bos instead; - is standard output\n"
    "  --out-dir DIR  write a text for each input into DIR: NAME.cob gives\n"
    "                 DIR/NAME.bos; an INPUT may be a folder, searched with its\n"
    "                 subfolders for files ending in .cob in any letter case,\n"
    "                 whose subfolders are made again under DIR\n"
    "  -j N           translate N files at a time (default: one per core)\n"
    "  --literal      leave out the post-processing: the lines as the pattern\n"
    "                 readers made them, before any renaming\n"
    "  --structured   write the structured text instead: if, else and while\n"
    "                 blocks, expressions with the parentheses they need and\n"
    "                 constants in their units, which a BOS compiler turns back\n"
    "                 into the file's code; the status line counts the scripts\n"
    "                 written as statements. Names read as mods write them:\n"
    "                 arguments, statics and signals by their role, and the\n"
    "                 #define names of the .h files in the COB file's folder\n"
    "                 and in each -I DIR, whose headers it includes\n"
    "  -q, --quiet    print no status line for a file that translated cleanly\n"
    "  --info         print the information panel, the script and piece names,\n"
    "                 the script extents and the sorted branch targets\n"
    "  --verify       write nothing, but compile the structured text of each\n"
    "                 COB file and compare its code with the file's, script by\n"
    "                 script: a line per file, one more for each script that\n"
    "                 differs, with its first differing word, and the totals\n"
    "  --compile      compile BOS sources instead: FILE.bos gives FILE.cob\n"
    "                 beside it, or the file that -o names; with --out-dir,\n"
    "                 folders are searched for files ending in .bos; errors\n"
    "                 are printed as FILE:LINE:COLUMN: error: REASON, and\n"
    "                 warnings, about code that compiles but runs past the\n"
    "                 end of its script, as FILE:LINE:COLUMN: warning: REASON\n"
    "  -w             with --compile: print no warnings\n"
    "  -I DIR         with --compile: search DIR for #include files after the\n"
    "                 including file's folder; with --structured and --verify:\n"
    "                 read the headers in DIR too; may be given again\n"
    "  -D NAME[=VALUE]  with --compile: #define NAME VALUE (1 without a value)\n"
    "                 before the source; may be given again\n"
    "  --dialect SETTINGS  with --compile, --structured or --verify: the\n"
    "                 conventions of another compiler\n"
    "                 of the shipped files, as a preset or settings separated\n"
    "                 by commas, each changing what stands before it:\n"
    "                   presets: truncating (the default), rounding,\n"
    "                   truncating-65536, rounding-65536, own-return-test\n"
    "                   linear=N         words of [1] (163840, 65536, 81920, 40960)\n"
    "                   angular=N        words of <1> (182, 182.044, 65536/360)\n"
    "                   truncate, round  scaled constants cut toward zero or\n"
    "                                    to the nearest word\n"
    "                   return=zero|local  'return;' as push 0 or a new local\n"
    "                   logic=c|right|left  && and || as in C, or one\n"
    "                                    level grouped from the right or left\n"
    "                   own-return-test  an empty script after another still\n"
    "                                    gets its return\n"
    "                 A source may carry its own: a line\n"
    "                 '#pragma quorvel dialect SETTINGS' before its first\n"
    "                 declaration; --dialect wins over it, with a warning.\n"
    "                 The structured text writes that line when the file\n"
    "                 needs settings other than the default, and its\n"
    "                 constants in the units --dialect names\n"
    "  --like SHIPPED.cob  with --compile: compile in the settings that give\n"
    "                 the most scripts of SHIPPED.cob as they are there, say\n"
    "                 how many and with which --dialect, and for each script\n"
    "                 that differs its first differing word and source line\n"
    "  -h, --help     print this help\n"
    "  --version      print the version\n"
    "\n"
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

struct Options {
  bool help = false;
  bool version = false;
  bool info = false;
  bool literal = false;
  bool structured = false;
  bool verify = false;
  bool quiet = false;
  bool compile = false;
  bool noWarnings = false;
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

// Sets an option that may be given once.
std::string Once(std::optional<std::string>* into, const std::string& name, const std::string& value) {
  if (*into) return "option " + Quoted(name) + " is given twice";
  *into = value;
  return "";
}

// One option: its spellings, whether it takes a value, and what it sets.
// `name` is the spelling used, for the messages.
struct KnownOption {
  const char* shortName;  // "-o", or null
  const char* longName;   // "--output", or null
  bool takesValue;
  std::string (*apply)(Options& o, const std::string& name, const std::string& value);
};

template <bool Options::*Flag>
std::string SetFlag(Options& o, const std::string&, const std::string&) {
  o.*Flag = true;
  return "";
}

std::string SetOutput(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.output, name, value);
}

std::string SetOutDir(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.outDir, name, value);
}

std::string SetJobs(Options& o, const std::string& name, const std::string& value) {
  int jobs = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (ec != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > 1024)
    return "option " + Quoted(name) + " needs a number of files from 1 to 1024, not " + Quoted(value);
  o.jobs = jobs;
  return "";
}

std::string AddIncludeDir(Options& o, const std::string&, const std::string& value) {
  o.includeDirs.push_back(value);
  return "";
}

std::string AddDefine(Options& o, const std::string& name, const std::string& value) {
  const size_t equals = value.find('=');
  const std::string macro = value.substr(0, equals);
  const bool identifier = !macro.empty() && !(macro[0] >= '0' && macro[0] <= '9') &&
                          macro.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                              std::string::npos;
  if (!identifier) return "option " + Quoted(name) + " needs NAME or NAME=VALUE, not " + Quoted(value);
  o.defines.emplace_back(macro, equals == std::string::npos ? "1" : value.substr(equals + 1));
  return "";
}

std::string SetDialect(Options& o, const std::string& name, const std::string& value) {
  if (std::string error = Once(&o.dialect, name, value); !error.empty()) return error;
  std::string reason;
  if (compiler::ParseDialect(value, &reason)) return "";
  std::string known;
  for (const compiler::NamedDialect& d : compiler::KnownDialects()) known += (known.empty() ? "" : ", ") + std::string(d.name);
  return "invalid dialect " + Quoted(value) + ": " + reason + "; the presets are " + known +
         ", the settings linear=N, angular=N, truncate, round, return=zero|local, logic=c|right|left, own-return-test";
}

std::string SetLike(Options& o, const std::string& name, const std::string& value) {
  return Once(&o.like, name, value);
}

constexpr KnownOption kOptions[] = {
    {"-h", "--help", false, SetFlag<&Options::help>},
    {nullptr, "--version", false, SetFlag<&Options::version>},
    {nullptr, "--info", false, SetFlag<&Options::info>},
    {nullptr, "--literal", false, SetFlag<&Options::literal>},
    {nullptr, "--structured", false, SetFlag<&Options::structured>},
    {nullptr, "--verify", false, SetFlag<&Options::verify>},
    {"-q", "--quiet", false, SetFlag<&Options::quiet>},
    {"-o", "--output", true, SetOutput},
    {nullptr, "--out-dir", true, SetOutDir},
    {"-j", "--jobs", true, SetJobs},
    {nullptr, "--compile", false, SetFlag<&Options::compile>},
    {"-w", nullptr, false, SetFlag<&Options::noWarnings>},
    {"-I", nullptr, true, AddIncludeDir},
    {"-D", nullptr, true, AddDefine},
    {nullptr, "--dialect", true, SetDialect},
    {nullptr, "--like", true, SetLike},
};

// Parses the arguments in the manner of getopt_long: "--name=value",
// "--name value", "-xvalue", "-x value"; "--" ends the options and "-" is
// an input. Returns the usage error, or "".
std::string ParseOptions(int argc, const char* const* argv, Options* options) {
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
      options->inputs.push_back(arg);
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
    if (known == nullptr || (!known->takesValue && attached && !isLong)) return "unknown option " + Quoted(arg);
    if (!known->takesValue && attached) return "option " + Quoted(name) + " takes no value";
    std::string value;
    if (known->takesValue) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      if (value.empty()) return "option " + Quoted(name) + " needs a value";
    }
    if (std::string error = known->apply(*options, name, value); !error.empty()) return error;
  }
  return "";
}

std::string CheckOptions(const Options& o) {
  if (o.verify) {
    if (o.compile || o.info || o.literal || o.structured || o.output || o.outDir)
      return "--verify writes nothing; it takes no -o, --out-dir, --literal, --structured, --info or --compile";
    if (!o.defines.empty() || o.like || o.noWarnings) return "-w, -D and --like are for --compile";
    if (o.inputs.empty()) return "no COB file given";
    return "";
  }
  if (o.compile && o.structured) return "--compile takes no --structured";
  if (o.compile) {
    if (o.info || o.literal) return "--compile takes no --info or --literal";
  } else if (!o.defines.empty() || o.like || o.noWarnings) {
    return "-w, -D and --like are for --compile";
  } else if (o.dialect && !o.structured) {
    return "--dialect is for --compile, --structured and --verify";
  } else if (!o.includeDirs.empty() && !o.structured) {
    return "-I is for --compile, --structured and --verify";
  }
  if (o.like && o.dialect) return "--like finds the dialect itself; it takes no --dialect";
  if (o.like && (o.outDir || o.inputs.size() > 1)) return "--like compares one BOS file with one COB file";
  const char* kind = o.compile ? "BOS" : "COB";
  if (o.inputs.empty()) return std::string("no ") + kind + " file given";
  if (o.structured && o.literal) return "--structured and --literal cannot be given together";
  if (o.info) {
    if (o.structured) return "--info prints the panel only; it takes no --structured";
    if (o.literal || o.output || o.outDir)
      return "--info prints the panel only; it takes no -o, --out-dir or --literal";
    if (o.inputs.size() > 1) return "--info takes one COB file";
    return "";
  }
  if (o.output && o.outDir) return "-o and --out-dir cannot be given together";
  if (o.outDir) return "";
  std::error_code ec;
  const char* outputs = o.compile ? "COB files" : "texts";
  for (const std::string& input : o.inputs)
    if (fs::is_directory(input, ec)) return Quoted(input) + " is a folder: give --out-dir DIR for the " + outputs;
  if (o.inputs.size() > 1) return std::string("several ") + kind + " files need --out-dir DIR for their " + outputs;
  return "";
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
  std::vector<uint8_t> bytes;
  // The panel translates nothing: it reads files as long as the structured
  // text does.
  if (const std::string error = ReadInputFile(input, kLongCobBytes + 1, &bytes); !error.empty()) {
    err << "quorvel-cli: " << fullPath << ": " << error << "\n";
    return 1;
  }
  const bool text = LooksLikeSourceText(bytes);
  const OpenResult loaded = LoadCobBytes(recorder, lines, fullPath, std::move(bytes), kLongCobBytes);
  if (!loaded.file) {
    if (text) {
      err << "quorvel-cli: " << fullPath << " looks like BOS source, not a COB file; quorvel-cli --compile compiles it\n";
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

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  Options options;
  std::string usage = ParseOptions(argc, argv, &options);
  if (usage.empty() && options.help) {
    out << kUsage;
    return 0;
  }
  if (usage.empty() && options.version) {
    out << kVersion;
    return 0;
  }
  if (usage.empty()) usage = CheckOptions(options);
  if (!usage.empty()) {
    err << "quorvel-cli: " << usage << "\n" << kTryHelp;
    return 2;
  }
  if (options.info) return RunInfo(options.inputs.front(), out, err);

  Destination destination;
  if (options.verify) {
    destination = {Destination::Kind::Nowhere, ""};
  } else if (options.outDir) {
    destination = {Destination::Kind::Folder, *options.outDir};
  } else if (options.output) {
    destination = {Destination::Kind::File, *options.output};
  } else if (options.compile) {
    // A COB file is no text for a terminal: it goes beside its source.
    destination = {Destination::Kind::File, fs::path(options.inputs.front()).replace_extension(".cob").string()};
  }
  const BatchSettings settings{options.jobs, options.quiet, errIsTerminal};
  if (options.compile) {
    compiler::CompileOptions compile;
    compile.includeDirs = options.includeDirs;
    compile.defines = options.defines;
    if (options.dialect) compile.dialect = compiler::ParseDialect(*options.dialect);
    if (options.like)
      return RunBatch(CompileLikeMode(compile, *options.like, !options.noWarnings), options.inputs, destination, settings,
                      out, err);
    return RunBatch(CompileMode(compile, !options.noWarnings), options.inputs, destination, settings, out, err);
  }
  decompiler::StructuredOptions structured;
  if (options.dialect) structured.dialect = compiler::ParseDialect(*options.dialect);
  const Mode mode = options.verify       ? VerifyMode(structured, options.includeDirs)
                    : options.structured ? StructuredMode(structured, options.includeDirs)
                                         : TranslationMode(options.literal);
  return RunBatch(mode, options.inputs, destination, settings, out, err);
}

}  // namespace quorvel
