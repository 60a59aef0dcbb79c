#include "cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cob/recorder.h"
#include "cob/translator.h"

namespace quorvel {

namespace {

constexpr const char* kUsage =
    "Usage: quorvel-cli [--literal] [-o FILE.bos] FILE.cob\n"
    "       quorvel-cli --info FILE.cob\n"
    "\n"
    "Translates a compiled Total Annihilation unit script (COB) back into BOS\n"
    "source text.\n"
    "\n"
    "  FILE.cob       the file to translate; the text goes to standard output,\n"
    "                 each line ended by CR LF, exactly as the window saves it\n"
    "  -o FILE.bos    write the text to FILE.bos instead (replaced only once\n"
    "                 the whole text is written)\n"
    "  --literal      leave out the post-processing: the lines as the pattern\n"
    "                 readers made them, before any renaming\n"
    "  --info         print the information panel, the script and piece names,\n"
    "                 the script extents and the sorted branch targets\n"
    "  -h, --help     print this help\n"
    "\n"
    "After the text, standard error gets the last status text and, when a\n"
    "script's code was not where the file's tables say, the three texts of the\n"
    "error panel.\n"
    "\n"
    "Exit status: 0 translated, 1 the file could not be read or was refused,\n"
    "2 bad usage.\n";

// The name the banner and the file label show: the full path.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return full.lexically_normal().string();
}

// Each line followed by CR LF, bytes as they are, written a line at a time
// so that a long text is not copied once more into one string.
template <typename Write>
bool WriteLines(const LineList& lines, Write write) {
  for (const std::string& line : lines)
    if (!write(line.data(), line.size()) || !write("\r\n", 2)) return false;
  return true;
}

// Writes the text beside the target and renames it over the target, so that
// a failed write never leaves a truncated file.
bool WriteFileAtomically(const std::string& path, const LineList& lines, std::string* error) {
  const std::string temp = path + ".quorvel-tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteLines(lines, [f](const char* data, size_t size) {
    return std::fwrite(data, 1, size, f) == size;
  });
  const int writeErrno = errno;
  const bool flushed = written && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed) {
    *error = "cannot write " + path + ": " + std::strerror(!written ? writeErrno : flushErrno);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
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

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  bool info = false;
  bool literal = false;
  std::string output;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return 0;
    } else if (arg == "--info") {
      info = true;
    } else if (arg == "--literal") {
      literal = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) {
        err << "quorvel-cli: " << arg << " needs a file name\n" << kUsage;
        return 2;
      }
      output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      err << "quorvel-cli: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else if (input.empty()) {
      input = arg;
    } else {
      err << "quorvel-cli: one COB file at a time\n" << kUsage;
      return 2;
    }
  }
  if (input.empty()) {
    err << "quorvel-cli: no COB file given\n" << kUsage;
    return 2;
  }
  if (info && (literal || !output.empty())) {
    err << "quorvel-cli: --info prints the panel only; it takes no -o or --literal\n";
    return 2;
  }

  Recorder recorder;
  recorder.logProgress = false;
  Translator translator(recorder);
  translator.FillFixedTables();
  const std::string fullPath = FullPath(input);

  if (info) {
    recorder.SetInfoLabel(InfoLabel::Label14, fullPath);
    const LoadResult load = translator.LoadCobFile(fullPath);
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

  translator.SetPostProcessing(!literal);
  const OpenResult result = translator.OpenCobFile(fullPath);
  if (result.outcome != OpenOutcome::Translated) {
    err << "quorvel-cli: " << result.message << "\n";
    return 1;
  }

  const LineList& lines = translator.OutputLines();
  if (output.empty()) {
    const bool written = WriteLines(lines, [&out](const char* data, size_t size) {
      out.write(data, static_cast<std::streamsize>(size));
      return static_cast<bool>(out);
    });
    if (!written || !out.flush()) {
      err << "quorvel-cli: cannot write the text to standard output\n";
      return 1;
    }
  } else {
    std::string error;
    if (!WriteFileAtomically(output, lines, &error)) {
      err << "quorvel-cli: " << error << "\n";
      return 1;
    }
  }
  err << recorder.status << "\n";
  if (recorder.errorPanelVisible)
    for (const char* text : kErrorPanelTexts) err << text << "\n";
  return 0;
}

}  // namespace quorvel
