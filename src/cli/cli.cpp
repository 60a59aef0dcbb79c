#include "cli/cli.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cob/recorder.h"
#include "cob/translator.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersion = "quorvel-cli 3.1\n";

constexpr const char* kUsage =
    "Usage: quorvel-cli [--literal] [-q] [-o FILE.bos] FILE.cob\n"
    "       quorvel-cli [--literal] [-q] [-j N] --out-dir DIR INPUT...\n"
    "       quorvel-cli --info FILE.cob\n"
    "\n"
    "Translates compiled Total Annihilation unit scripts (COB) back into BOS\n"
    "source text.\n"
    "\n"
    "  FILE.cob       the file to translate; the text goes to standard output,\n"
    "                 each line ended by CR LF, exactly as the window saves it\n"
    "  -o FILE.bos    write the text to FILE.bos instead\n"
    "  --out-dir DIR  write NAME.bos into DIR for each input NAME.cob; an INPUT\n"
    "                 may be a folder, searched with its subfolders for files\n"
    "                 ending in .cob in any letter case\n"
    "  -j N           translate N files at a time (default: one per core)\n"
    "  --literal      leave out the post-processing: the lines as the pattern\n"
    "                 readers made them, before any renaming\n"
    "  -q, --quiet    print no status line for a file that translated cleanly\n"
    "  --info         print the information panel, the script and piece names,\n"
    "                 the script extents and the sorted branch targets\n"
    "  -h, --help     print this help\n"
    "  --version      print the version\n"
    "\n"
    "Output files replace their targets only once the whole text is written,\n"
    "and never replace an input. Standard error gets one line per file: its\n"
    "path and its final status, that is the last status text (UNSCRIPT\n"
    "COMPLETED, ERREUR ERR, ERREUR VAR), the reason it was refused or could not\n"
    "be read or written, and the error panel's warning when a script's code was\n"
    "not where the file's tables say.\n"
    "\n"
    "Exit status: 0 every file translated, 1 a file could not be read, was\n"
    "refused or its text could not be written, 2 bad usage.\n";

// The error panel's three texts read as one warning.
std::string PanelWarning() {
  std::string warning;
  for (const char* text : kErrorPanelTexts) warning += text;
  return warning;
}

struct Options {
  bool info = false;
  bool literal = false;
  bool quiet = false;
  std::optional<std::string> output;
  std::optional<std::string> outDir;
  int jobs = 0;  // 0: one per core
  std::vector<std::string> inputs;
};

// One file of a run: where it comes from, where its text goes, and a reason
// known before translating not to translate it.
struct Job {
  std::string shown;     // the path as given, or as found under a given folder
  std::string fullPath;  // absolute, for the banner and the file label
  std::string output;    // empty: standard output
  std::string problem;   // non-empty: report this instead of translating
};

struct Outcome {
  bool ok = false;       // translated and written
  bool clean = false;    // nothing worth a line under -q
  std::string line;      // the status line, without its newline
};

// The name the banner and the file label show: the full path, as the open
// dialog would give it.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

bool EndsWithCobFolded(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  std::string lower;
  for (char c : tail) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  return lower == ".cob";
}

// Every file ending in .cob under `folder`, subfolders included; a linked
// folder is not entered, so that a link loop cannot make the walk endless.
struct FolderError {
  std::string folder, reason;
};

void CollectCobFiles(const fs::path& folder, std::vector<std::string>* files, std::vector<FolderError>* errors) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    errors->push_back({folder.string(), "cannot read the folder: " + ec.message()});
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    if (entry.is_symlink(kind) ? false : entry.is_directory(kind)) {
      CollectCobFiles(entry.path(), files, errors);
    } else if (EndsWithCobFolded(entry.path().filename().string()) && entry.is_regular_file(kind)) {
      files->push_back(entry.path().string());
    }
  }
  if (ec) errors->push_back({folder.string(), "cannot read the folder: " + ec.message()});
}

// What makes two paths one file: its device and inode when it exists, so
// that links and other spellings of a path are seen through with one stat;
// else its full name.
using FileKey = std::pair<std::pair<dev_t, ino_t>, std::string>;

FileKey KeyOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return {{st.st_dev, st.st_ino}, ""};
  return {{0, 0}, FullPath(path)};
}

// Expands folders, drops repeated files, and names each file's output; the
// outputs that would clash with another output or with an input get a
// problem instead.
std::vector<Job> PlanJobs(const Options& options) {
  std::vector<Job> jobs;
  std::set<FileKey> inputs;
  auto add = [&](const std::string& path) {
    if (!inputs.insert(KeyOf(path)).second) return;
    jobs.push_back({path, FullPath(path), "", ""});
  };
  for (const std::string& input : options.inputs) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
      std::vector<std::string> files;
      std::vector<FolderError> errors;
      CollectCobFiles(input, &files, &errors);
      for (const FolderError& error : errors) jobs.push_back({error.folder, "", "", error.reason});
      std::sort(files.begin(), files.end());
      for (const std::string& file : files) add(file);
    } else {
      add(input);
    }
  }

  std::map<std::string, std::string> firstWriter;  // output's full name -> the input writing it
  for (Job& job : jobs) {
    if (!job.problem.empty()) continue;
    if (options.output) {
      job.output = *options.output;
    } else if (options.outDir) {
      job.output = (fs::path(*options.outDir) / (fs::path(job.shown).stem().string() + ".bos")).string();
    } else {
      continue;
    }
    // A target that does not exist yet cannot be an input.
    if (inputs.count(KeyOf(job.output)) != 0) {
      job.problem = "not translated: " + job.output + " is an input file";
    } else if (auto [at, added] = firstWriter.emplace(FullPath(job.output), job.shown); !added) {
      job.problem = "not translated: " + job.output + " is already the output of " + at->second;
    }
  }
  return jobs;
}

// Translates one file with a state of its own and writes its text.
Outcome RunJob(const Job& job, const Options& options, const StandardStreams& streams) {
  if (!job.problem.empty()) return {false, false, job.shown + ": " + job.problem};
  try {
    std::vector<uint8_t> bytes;
    if (const std::string error = ReadInputFile(job.shown, static_cast<size_t>(kCobImageSize) + 1, &bytes);
        !error.empty())
      return {false, false, job.shown + ": " + error};
    Recorder recorder;
    recorder.keepLog = false;
    Translator translator(recorder);
    translator.FillFixedTables();
    translator.SetPostProcessing(!options.literal);
    const OpenResult result = translator.OpenCobBytes(job.fullPath, bytes);
    if (result.outcome != OpenOutcome::Translated) return {false, false, job.shown + ": " + result.message};

    const std::string text = BosFileBytes(translator.OutputLines());
    if (const std::string error = WriteOutput(job.output.empty() ? "-" : job.output, text, streams); !error.empty())
      return {false, false, job.shown + ": " + error};

    Outcome outcome{true, false, job.shown + ": " + recorder.status};
    if (recorder.errorPanelVisible) outcome.line += "; " + PanelWarning();
    outcome.clean = !recorder.errorPanelVisible && (options.literal || recorder.status == "UNSCRIPT COMPLETED");
    return outcome;
  } catch (const std::exception& e) {
    return {false, false, job.shown + ": not translated: " + e.what()};
  }
}

int CoreCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1u, std::thread::hardware_concurrency());
}

// Prints the status lines in input order as the files finish, with a
// progress line below them on a terminal.
class Reporter {
 public:
  Reporter(std::ostream& err, bool quiet, bool progress, size_t total)
      : err_(err), quiet_(quiet), progress_(progress), total_(total) {}

  void Report(const Outcome& outcome, size_t done) {
    if (!outcome.ok) failed_ = true;
    if (progress_) err_ << "\r\x1b[K";
    if (!(quiet_ && outcome.clean)) err_ << outcome.line << "\n";
    Progress(done);
  }
  void Progress(size_t done) {
    if (progress_) err_ << "\r\x1b[K" << done << " of " << total_ << " files translated" << std::flush;
  }
  void Finish() {
    if (progress_) err_ << "\r\x1b[K" << std::flush;
  }
  bool failed() const { return failed_; }

 private:
  std::ostream& err_;
  bool quiet_, progress_;
  size_t total_;
  bool failed_ = false;
};

bool RunJobs(const std::vector<Job>& jobs, const Options& options, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  Reporter reporter(err, options.quiet, errIsTerminal && jobs.size() > 1, jobs.size());
  // The streams stand for descriptors 1 and 2 only where no other thread
  // writes to them; a batch writes such a target through the descriptor.
  const StandardStreams streams = options.outDir ? StandardStreams{} : StandardStreams{&out, &err};
  const size_t workers = std::min(jobs.size(), static_cast<size_t>(options.jobs > 0 ? options.jobs : CoreCount()));
  if (workers <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      reporter.Progress(i);
      reporter.Report(RunJob(jobs[i], options, streams), i + 1);
    }
    reporter.Finish();
    return !reporter.failed();
  }

  std::vector<std::optional<Outcome>> outcomes(jobs.size());
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  size_t done = 0;
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        Outcome outcome = RunJob(jobs[i], options, streams);
        std::lock_guard<std::mutex> lock(mutex);
        outcomes[i] = std::move(outcome);
        ++done;
        finished.notify_one();
      }
    });
  }
  size_t printed = 0;
  size_t shownDone = 0;
  reporter.Progress(0);
  while (printed < jobs.size()) {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return outcomes[printed].has_value() || done != shownDone; });
    shownDone = done;
    std::vector<Outcome> ready;
    while (printed < jobs.size() && outcomes[printed]) ready.push_back(std::move(*outcomes[printed++]));
    lock.unlock();
    for (const Outcome& outcome : ready) reporter.Report(outcome, shownDone);
    if (ready.empty()) reporter.Progress(shownDone);
  }
  for (std::thread& thread : threads) thread.join();
  reporter.Finish();
  return !reporter.failed();
}

void PrintInfo(const Translator& t, const Recorder& r, std::ostream& out) {
  for (int i = 0; i < kInfoLabelCount; ++i) out << kInfoCaptions[i] << r.infoLabels[static_cast<size_t>(i)] << "\n";
  out << "Script names :\n";
  for (const std::string& name : r.lscript) out << name << "\n";
  out << "Piece names :\n";
  for (const std::string& name : r.lpieces) out << name << "\n";
  out << "Script extents :\n";
  for (const std::string& line : r.pscript) out << line << "\n";
  const TranslatorState& s = t.State();
  out << "Branch targets :\n";
  for (int32_t i = 0; i < s.BranchCount; ++i) out << s.BranchTargets[static_cast<size_t>(i)] << "\n";
}

int RunInfo(const std::string& input, std::ostream& out, std::ostream& err) {
  Recorder recorder;
  recorder.keepLog = false;
  Translator translator(recorder);
  translator.FillFixedTables();
  const std::string fullPath = FullPath(input);
  recorder.SetInfoLabel(InfoLabel::Label14, fullPath);
  std::vector<uint8_t> bytes;
  if (const std::string error = ReadInputFile(input, static_cast<size_t>(kCobImageSize) + 1, &bytes); !error.empty()) {
    err << "quorvel-cli: " << fullPath << ": " << error << "\n";
    return 1;
  }
  const LoadResult load = translator.LoadCobBytes(fullPath, bytes);
  if (load.outcome != OpenOutcome::Translated) {
    err << "quorvel-cli: " << load.message << "\n";
    return 1;
  }
  const std::string problem = translator.CheckScriptTables(load.FileLength);
  if (!problem.empty()) {
    PrintInfo(translator, recorder, out);
    err << "quorvel-cli: " << fullPath << " is refused: " << problem << "\n";
    return 1;
  }
  translator.ReadScriptTables();
  translator.CollectBranchTargets(load.FileLength);
  PrintInfo(translator, recorder, out);
  return 0;
}

// Parses the arguments; on a usage error returns the message.
std::string ParseOptions(int argc, const char* const* argv, Options* options, bool* help, bool* version) {
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The value of an option: "--name=value", "-xvalue" or the next argument.
    auto value = [&](const std::string& name, std::string* into) -> std::string {
      if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0) {
        const bool longForm = name.size() > 2;
        if (longForm && arg[name.size()] != '=') return "unknown option " + arg;
        *into = arg.substr(name.size() + (longForm ? 1 : 0));
      } else if (i + 1 < argc) {
        *into = argv[++i];
      } else {
        return name + " needs a value";
      }
      if (into->empty()) return name + " needs a value";
      return "";
    };
    auto is = [&](const char* name) {
      const size_t n = std::char_traits<char>::length(name);
      return arg.compare(0, n, name) == 0 && (arg.size() == n || (n == 2 ? true : arg[n] == '='));
    };
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      options->inputs.push_back(arg);
    } else if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "-h" || arg == "--help") {
      *help = true;
    } else if (arg == "--version") {
      *version = true;
    } else if (arg == "--info") {
      options->info = true;
    } else if (arg == "--literal") {
      options->literal = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options->quiet = true;
    } else if (is("-o") || is("--output")) {
      if (options->output) return "-o is given twice";
      std::string path;
      if (std::string e = value(arg.compare(0, 8, "--output") == 0 ? "--output" : "-o", &path); !e.empty()) return e;
      options->output = path;
    } else if (is("--out-dir")) {
      if (options->outDir) return "--out-dir is given twice";
      std::string path;
      if (std::string e = value("--out-dir", &path); !e.empty()) return e;
      options->outDir = path;
    } else if (is("-j") || is("--jobs")) {
      std::string count;
      if (std::string e = value(arg.compare(0, 6, "--jobs") == 0 ? "--jobs" : "-j", &count); !e.empty()) return e;
      int jobs = 0;
      const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), jobs);
      if (ec != std::errc() || end != count.data() + count.size() || jobs < 1 || jobs > 1024)
        return "-j needs a number of files from 1 to 1024, not " + count;
      options->jobs = jobs;
    } else {
      return "unknown option " + arg;
    }
  }
  return "";
}

std::string CheckOptions(const Options& o) {
  if (o.inputs.empty()) return "no COB file given";
  if (o.info) {
    if (o.literal || o.output || o.outDir) return "--info prints the panel only; it takes no -o, --out-dir or --literal";
    if (o.inputs.size() > 1) return "--info takes one COB file";
    return "";
  }
  if (o.output && o.outDir) return "-o and --out-dir cannot be given together";
  if (o.outDir) return "";
  std::error_code ec;
  for (const std::string& input : o.inputs)
    if (fs::is_directory(input, ec)) return input + " is a folder: give --out-dir DIR for the texts";
  if (o.inputs.size() > 1) return "several COB files need --out-dir DIR for their texts";
  return "";
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  Options options;
  bool help = false, version = false;
  std::string usage = ParseOptions(argc, argv, &options, &help, &version);
  if (usage.empty() && help) {
    out << kUsage;
    return 0;
  }
  if (usage.empty() && version) {
    out << kVersion;
    return 0;
  }
  if (usage.empty()) usage = CheckOptions(options);
  if (!usage.empty()) {
    err << "quorvel-cli: " << usage << "\n" << kUsage;
    return 2;
  }
  if (options.info) return RunInfo(options.inputs.front(), out, err);

  if (options.outDir) {
    std::error_code ec;
    fs::create_directories(*options.outDir, ec);
    if (ec || !fs::is_directory(*options.outDir)) {
      err << "quorvel-cli: cannot make the folder " << *options.outDir << ": "
          << (ec ? ec.message() : "a file of that name is in the way") << "\n";
      return 1;
    }
  }
  const std::vector<Job> jobs = PlanJobs(options);
  if (jobs.empty()) {
    err << "quorvel-cli: no file ending in .cob in ";
    for (size_t i = 0; i < options.inputs.size(); ++i) err << (i ? ", " : "") << options.inputs[i];
    err << "\n";
    return 1;
  }
  return RunJobs(jobs, options, out, err, errIsTerminal) ? 0 : 1;
}

}  // namespace quorvel
