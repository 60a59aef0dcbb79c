#include "cli/batch.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "cli/output_file.h"
#include "cob/file_bytes.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

bool EndsWithFolded(const std::string& name, const std::string& extension) {
  if (name.size() < extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    char c = name[name.size() - extension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != extension[i]) return false;
  }
  return true;
}

// A file to do, as found: the path shown, and for a file found under a
// given folder the folders between the two, which its output keeps.
struct Found {
  std::string shown;
  fs::path inner;
  std::optional<std::string> folderError;  // set: a folder that could not be read
  std::string name = {};                   // of a file found under a folder: its name there
  std::string fullPath = {};               // of such a file: as FullPath gives it
};

// Every file under `folder` whose name ends in the extension, subfolders
// included; a linked folder is not entered, so that a link loop cannot make
// the walk endless. What is not a folder is taken whatever it is, so that a
// FIFO or a dangling link of that name is reported rather than passed over.
void CollectFiles(const fs::path& folder, const fs::path& inner, const std::string& extension,
                  std::vector<Found>* files, std::vector<Found>* errors) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    errors->push_back({folder.string(), inner, "cannot read the folder: " + ec.message()});
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    const fs::path name = entry.path().filename();
    if (entry.is_symlink(kind) ? false : entry.is_directory(kind)) {
      CollectFiles(entry.path(), inner / name, extension, files, errors);
    } else if (EndsWithFolded(name.string(), extension) && !entry.is_directory(kind)) {
      files->push_back({entry.path().string(), inner, std::nullopt, name.string()});
    }
  }
  if (ec) errors->push_back({folder.string(), inner, "cannot read the folder: " + ec.message()});
}

// What makes two names one file: the device and inode of the file, so that
// links and other spellings are seen through with one stat. A name that is
// free is told by where its links lead, the identity of its folder and its
// own name.
class FileKeys {
 public:
  std::string Of(const std::string& path, int depth = 0) {
    // One call for the common cases: a file that is no link, a free name.
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && (!S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) == 0))
      return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const Result<ResolvedTarget> resolved = exists ? ResolveTarget(path) : Result<ResolvedTarget>(ResolvedTarget{});
    const fs::path name(exists && resolved && resolved->descriptor < 0 ? resolved->path : path);
    fs::path parent = name.parent_path();
    if (parent.empty()) parent = ".";
    if (parent == name || depth > 40) return FullPath(name.string());
    auto found = folders_.find(parent.string());
    if (found == folders_.end()) found = folders_.emplace(parent.string(), Of(parent.string(), depth + 1)).first;
    return found->second + "/" + name.filename().string();
  }

 private:
  std::map<std::string, std::string> folders_;
};

// One file of a run: where it comes from, where its output goes, and a
// result known before any work that takes the place of the work.
struct Job {
  std::string shown;
  std::string fullPath;
  std::string target;  // empty: written nowhere
  std::optional<FileResult> known;
  bool makeFolders = false;    // the target's folders are made as it is written (-o, or a mirrored subfolder)
  bool targetIsInput = false;  // `known` says so, unless the input is the wrong kind of file
};

// A found file's path as FullPath gives it, from its folder's: the names
// below the folder are plain names, which leave the normal form as it is.
std::string FullPathBelow(const std::string& folderFullPath, const Found& found) {
  std::string full = folderFullPath;
  if (!full.empty() && full.back() != '/') full += '/';
  if (!found.inner.empty()) (full += found.inner.native()) += '/';
  return full += found.name;
}

std::string TargetOf(const Found& found, const Mode& mode, const Destination& destination) {
  switch (destination.kind) {
    case Destination::Kind::StandardOutput: return "-";
    case Destination::Kind::File: return destination.path;
    case Destination::Kind::Folder:
      if (!found.name.empty()) {
        // The joins and the stem of the path, spelled out for plain names:
        // the stem runs to the name's last dot, unless that is its first
        // character.
        std::string target = destination.path;
        auto join = [&target](std::string_view part) {
          if (!target.empty() && target.back() != '/') target += '/';
          target += part;
        };
        if (!found.inner.empty()) join(found.inner.native());
        const size_t dot = found.name.rfind('.');
        join(std::string_view(found.name).substr(0, dot == 0 ? std::string::npos : dot));
        return target += mode.outputExtension;
      }
      return (fs::path(destination.path) / found.inner / (fs::path(found.shown).stem().string() + mode.outputExtension))
          .string();
    case Destination::Kind::Nowhere: break;
  }
  return "";
}

// Expands the folders, names each file's output, and settles beforehand
// the files that must not be done: an input given again for the same
// output, and an output that is an input or another input's output.
std::vector<Job> PlanJobs(const Mode& mode, const std::vector<std::string>& inputs, const Destination& destination) {
  std::vector<Found> found;
  for (const std::string& input : inputs) {
    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
      found.push_back({input, {}, std::nullopt});
      continue;
    }
    std::vector<Found> files, errors;
    CollectFiles(input, {}, mode.inputExtension, &files, &errors);
    const std::string folderFullPath = FullPath(input);
    for (Found& file : files) file.fullPath = FullPathBelow(folderFullPath, file);
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.shown < b.shown; });
    found.insert(found.end(), errors.begin(), errors.end());
    found.insert(found.end(), files.begin(), files.end());
  }

  FileKeys keys;
  std::vector<Job> jobs;
  std::set<std::string> inputKeys;
  std::map<std::pair<std::string, std::string>, std::string> firstGiven;  // (input, output) -> its first name
  for (const Found& f : found) {
    if (f.folderError) {
      jobs.push_back({f.shown, "", "", FileResult{Verdict::Failed, *f.folderError, std::nullopt}, false});
      continue;
    }
    Job job{f.shown, f.fullPath.empty() ? FullPath(f.shown) : f.fullPath, TargetOf(f, mode, destination), std::nullopt,
            (destination.kind == Destination::Kind::Folder && !f.inner.empty()) ||
                (destination.kind == Destination::Kind::File && destination.path != "-")};
    const std::string key = keys.Of(f.shown);
    inputKeys.insert(key);
    const auto [first, added] = firstGiven.emplace(std::make_pair(key, job.target), f.shown);
    if (!added) {
      job.known = FileResult{
          Verdict::Repeated,
          first->second == f.shown ? "skipped: given more than once" : "skipped: the same file as " + first->second,
          std::nullopt};
    }
    jobs.push_back(std::move(job));
  }

  // An output is checked against every input, later ones too.
  std::map<std::string, std::string> firstWriter;  // output -> the input writing it
  for (Job& job : jobs) {
    if (job.known || job.target.empty() || job.target == "-") continue;
    const std::string key = keys.Of(job.target);
    if (inputKeys.count(key) != 0) {
      job.targetIsInput = true;
      job.known =
          FileResult{Verdict::Failed, "not " + mode.doneWord + ": " + job.target + " is an input file", std::nullopt};
    } else if (auto [at, added] = firstWriter.emplace(key, job.shown); !added) {
      job.known = FileResult{Verdict::Failed,
                             "not " + mode.doneWord + ": " + job.target + " is already the output of " + at->second,
                             std::nullopt};
    }
  }
  return jobs;
}

// Does one file and writes its output.
FileResult Work(const Job& job, const Mode& mode, const StandardStreams& streams) {
  const bool sniff = job.targetIsInput && mode.wrongKind;
  if (job.known && !sniff) return *job.known;
  // The one catch: std::filesystem and the allocator report by throwing, and
  // one file that cannot be done must not end the batch. Everything of ours
  // reports by its Result.
  try {
    Result<std::vector<uint8_t>> bytes = ReadInputFile(job.shown, mode.inputLimit);
    if (!bytes) return {Verdict::Failed, bytes.Reason(), std::nullopt};
    if (sniff && !mode.wrongKind(*bytes)) return *job.known;
    InputFile input{job.shown, job.fullPath, std::move(bytes).Value()};
    FileResult result = mode.run(input);
    if (sniff) result.output.reset();  // never over the input
    if (result.output && !job.target.empty()) {
      if (job.makeFolders) {
        // The folders are made as the output is written, so that a file that
        // fails leaves no empty folder; what is in their way shows when the
        // output is written.
        std::error_code ec;
        fs::create_directories(fs::path(job.target).parent_path(), ec);
      }
      if (const Result<void> written = WriteOutput(job.target, *result.output, streams); !written)
        return {Verdict::Failed, written.Reason(), std::nullopt};
    }
    result.output.reset();
    return result;
  } catch (const std::exception& e) {
    return {Verdict::Failed, "not " + mode.doneWord + ": " + e.what(), std::nullopt};
  }
}

int CoreCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prints the status lines in input order as the files finish; on a terminal
// a progress line below them, and a summary at the end.
class Reporter {
 public:
  Reporter(std::ostream& err, const Mode& mode, const BatchSettings& settings, bool batch, size_t total)
      : err_(err),
        doneWord_(mode.doneWord),
        closingLine_(mode.closingLine),
        quiet_(settings.quiet),
        progress_(settings.terminal && total > 1),
        summary_(settings.terminal && batch),
        total_(total) {}

  void Report(const Job& job, const FileResult& result, size_t done) {
    switch (result.verdict) {
      case Verdict::Clean: ++done_; break;
      case Verdict::Warned:
        ++done_;
        ++warned_;
        break;
      case Verdict::Failed: ++failed_; break;
      case Verdict::Repeated: break;
    }
    // The lines go out in one write: standard error is unbuffered, and each
    // piece would be a call of its own.
    std::string text;
    if (progress_) text += "\r\x1b[K";
    for (const std::string& message : result.messages) (text += message) += '\n';
    if (!(quiet_ && result.verdict == Verdict::Clean)) (((text += job.shown) += ": ") += result.status) += '\n';
    for (const std::string& note : result.notes) (((text += job.shown) += ": ") += note) += '\n';
    if (!text.empty()) err_ << text;
    Progress(done);
  }
  void Progress(size_t done) {
    if (progress_) err_ << "\r\x1b[K" << done << " of " << total_ << " files " << doneWord_ << std::flush;
  }
  void Finish() {
    if (progress_) err_ << "\r\x1b[K";
    if (closingLine_) err_ << closingLine_() << "\n";
    if (summary_) {
      err_ << "quorvel-cli: " << Count(done_, "file ", "files ") << doneWord_ << " (" << warned_ << " with warnings), "
           << failed_ << " failed\n";
    }
    err_ << std::flush;
  }
  bool failed() const { return failed_ != 0; }

 private:
  std::ostream& err_;
  const std::string& doneWord_;
  const std::function<std::string()>& closingLine_;
  bool quiet_, progress_, summary_;
  size_t total_;
  size_t done_ = 0, warned_ = 0, failed_ = 0;
};

bool RunJobs(const std::vector<Job>& jobs, const Mode& mode, const Destination& destination,
             const BatchSettings& settings, std::ostream& out, std::ostream& err) {
  const bool batch = destination.kind == Destination::Kind::Folder || destination.kind == Destination::Kind::Nowhere;
  Reporter reporter(err, mode, settings, batch, jobs.size());
  // The streams stand for descriptors 1 and 2 only where no other thread
  // writes to them; a batch writes such a target through the descriptor.
  const StandardStreams streams = batch ? StandardStreams{} : StandardStreams{&out, &err};
  const size_t workers = std::min(jobs.size(), static_cast<size_t>(settings.jobs > 0 ? settings.jobs : CoreCount()));
  if (workers <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      reporter.Progress(i);
      reporter.Report(jobs[i], Work(jobs[i], mode, streams), i + 1);
    }
    reporter.Finish();
    return !reporter.failed();
  }

  std::vector<std::optional<FileResult>> results(jobs.size());
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  size_t done = 0;
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        FileResult result = Work(jobs[i], mode, streams);
        std::lock_guard<std::mutex> lock(mutex);
        results[i] = std::move(result);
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
    finished.wait(lock, [&] { return results[printed].has_value() || done != shownDone; });
    shownDone = done;
    std::vector<std::pair<size_t, FileResult>> ready;
    for (; printed < jobs.size() && results[printed]; ++printed)
      ready.emplace_back(printed, std::move(*results[printed]));
    lock.unlock();
    for (const auto& [i, result] : ready) reporter.Report(jobs[i], result, shownDone);
    if (ready.empty()) reporter.Progress(shownDone);
  }
  for (std::thread& thread : threads) thread.join();
  reporter.Finish();
  return !reporter.failed();
}

}  // namespace

std::string FullPath(const std::string& path) {
  // An absolute path without empty, "." or ".." parts is its own normal form.
  if (!path.empty() && path.front() == '/' && path.find("//") == std::string::npos &&
      path.find("/./") == std::string::npos && path.find("/../") == std::string::npos && !path.ends_with("/.") &&
      !path.ends_with("/.."))
    return path;
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

int RunBatch(const Mode& mode, const std::vector<std::string>& inputs, const Destination& destination,
             const BatchSettings& settings, std::ostream& out, std::ostream& err) {
  if (destination.kind == Destination::Kind::Folder) {
    std::error_code ec;
    fs::create_directories(destination.path, ec);
    if (ec || !fs::is_directory(destination.path)) {
      err << "quorvel-cli: cannot make the folder " << destination.path << ": "
          << (ec ? ec.message() : "a file of that name is in the way") << "\n";
      return 1;
    }
  }
  const std::vector<Job> jobs = PlanJobs(mode, inputs, destination);
  if (jobs.empty()) {
    err << "quorvel-cli: no file ending in " << mode.inputExtension << " in ";
    for (size_t i = 0; i < inputs.size(); ++i) err << (i ? ", " : "") << inputs[i];
    err << "\n";
    return 1;
  }
  return RunJobs(jobs, mode, destination, settings, out, err) ? 0 : 1;
}

}  // namespace quorvel
