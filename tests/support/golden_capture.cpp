// Records everything a translation shows, so that the core can be compared
// before and after a change: for each COB file, in the default and in the
// literal mode, the outcome and its message, the saved bytes, the final
// status, the error panel and the display's full event log (gauge progress
// included); and what quorvel-cli --info prints. One line per file and mode,
// the long parts as lengths and hashes, so that two captures compare with
// diff.
//   quorvel-golden [--dump DIR] [--ident6 DIR] [--mutants N DIR] PATH...
// A PATH that is a folder stands for the .cob files in it, in sorted order.
// --ident6 DIR writes each file rewritten into the ident-6 layout into DIR
// and captures those copies instead.
// --mutants N DIR writes N damaged copies of each file into DIR (the same
// ones every run: code words replaced by opcodes, numbers and push words,
// bytes flipped, header words moved) and captures those instead, to reach
// the readers' paths that only broken files take.
// --dump DIR also writes each record in full, for reading a difference.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cob/recorder.h"
#include "open/open_command.h"
#include "support/cob_assembler.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a: enough to tell two long texts apart in a regression check.
uint64_t Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Digest(std::string_view text) {
  std::ostringstream out;
  out << text.size() << ":" << std::hex << Hash(text);
  return out.str();
}

// Short texts are shown as they are, with what is not printable escaped.
std::string Escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& entries) {
  std::string all;
  for (const std::string& e : entries) all += e + "\n";
  return all;
}

const char* OutcomeName(quorvel::OpenOutcome outcome) {
  switch (outcome) {
    case quorvel::OpenOutcome::Translated: return "translated";
    case quorvel::OpenOutcome::Loaded: return "loaded";
    case quorvel::OpenOutcome::IoError: return "io-error";
    case quorvel::OpenOutcome::Refused: return "refused";
  }
  return "?";
}

struct Record {
  std::string line;  // the line of the capture
  std::string full;  // the record in full, for --dump
};

Record CaptureOpen(const std::string& path, bool literal) {
  quorvel::Recorder recorder;
  recorder.keepLog = true;
  recorder.logProgress = true;
  quorvel::LineList lines;
  quorvel::OpenOptions options;
  options.postProcessing = !literal;
  const quorvel::OpenResult result = quorvel::OpenCobFile(recorder, lines, path, options);
  const std::string bytes = quorvel::BosFileBytes(lines);
  const std::string log = Joined(recorder.log);

  std::ostringstream line;
  line << path << " " << (literal ? "literal" : "default") << " " << OutcomeName(result.outcome)
       << " message=" << Escaped(result.message) << " status=" << Escaped(recorder.status)
       << " panel=" << recorder.errorPanelVisible << " text=" << Digest(bytes) << " log=" << recorder.log.size() << "/"
       << Digest(log);
  return {line.str(), line.str() + "\n--- text\n" + bytes + "\n--- log\n" + log};
}

Record CaptureInfo(const std::string& path) {
  const char* argv[] = {"quorvel-cli", "--info", path.c_str()};
  std::ostringstream out, err;
  const int status = quorvel::RunCli(3, argv, out, err);
  std::ostringstream line;
  line << path << " info exit=" << status << " out=" << Digest(out.str()) << " err=" << Escaped(err.str());
  return {line.str(), line.str() + "\n--- out\n" + out.str()};
}

std::vector<std::string> Inputs(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    if (!fs::is_directory(path)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (entry.is_regular_file() && ext == ".cob") found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The damaged copies of one file: one to four damages each.
std::vector<std::vector<uint8_t>> Mutants(const std::vector<uint8_t>& bytes, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<uint8_t>> out;
  if (bytes.size() < 8) return out;
  const std::vector<quorvel::OpcodeInfo>& ops = quorvel::OpcodeTable();
  for (int m = 0; m < count; ++m) {
    std::vector<uint8_t> b = bytes;
    const size_t words = b.size() / 4;
    for (uint32_t d = 0, damages = 1 + rng() % 4; d < damages; ++d) {
      const size_t word = 4 * (rng() % words);
      switch (rng() % 5) {
        case 0: quorvel::test::PutWord(b, word, ops[rng() % ops.size()].value); break;
        case 1: quorvel::test::PutWord(b, word, static_cast<int32_t>(rng() % 40) - 8); break;
        case 2:
          quorvel::test::PutWord(
              b, word,
              quorvel::OP_PUSH_CONSTANT + static_cast<int32_t>(rng() % 3 == 0 ? 0 : rng() % 2 + 1) * (rng() % 2 + 1));
          break;
        case 3: b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        default: {
          const size_t header = 4 * (rng() % 11);
          quorvel::test::PutWord(b, header, quorvel::test::GetWord(b, header) + static_cast<int32_t>(rng() % 9) - 4);
          break;
        }
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dumpDir, ident6Dir, mutantDir;
  int mutants = 0;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--dump" || arg == "--ident6") && i + 1 < argc) {
      (arg == "--dump" ? dumpDir : ident6Dir) = argv[++i];
    } else if (arg == "--mutants" && i + 2 < argc) {
      mutants = std::atoi(argv[++i]);
      mutantDir = argv[++i];
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) {
    std::cerr << "usage: quorvel-golden [--dump DIR] [--ident6 DIR] [--mutants N DIR] PATH...\n";
    return 2;
  }

  std::vector<std::string> files = Inputs(paths);
  if (!ident6Dir.empty()) {
    fs::create_directories(ident6Dir);
    for (std::string& file : files) {
      const std::vector<uint8_t> rewritten = quorvel::test::Ident6Layout(ReadBytes(file));
      const fs::path target = fs::path(ident6Dir) / fs::path(file).filename();
      if (!WriteBytes(target, std::string(rewritten.begin(), rewritten.end()))) {
        std::cerr << "quorvel-golden: cannot write " << target.string() << "\n";
        return 1;
      }
      file = target.string();
    }
  }
  if (!mutantDir.empty()) {
    fs::create_directories(mutantDir);
    std::vector<std::string> damaged;
    for (size_t f = 0; f < files.size(); ++f) {
      const std::vector<std::vector<uint8_t>> copies = Mutants(ReadBytes(files[f]), mutants, static_cast<uint32_t>(f));
      for (size_t m = 0; m < copies.size(); ++m) {
        const fs::path target =
            fs::path(mutantDir) / (fs::path(files[f]).stem().string() + "-" + std::to_string(m) + ".cob");
        if (!WriteBytes(target, std::string(copies[m].begin(), copies[m].end()))) {
          std::cerr << "quorvel-golden: cannot write " << target.string() << "\n";
          return 1;
        }
        damaged.push_back(target.string());
      }
    }
    files = damaged;
  }
  if (!dumpDir.empty()) fs::create_directories(dumpDir);

  size_t dumped = 0;
  for (const std::string& file : files) {
    const Record records[] = {CaptureOpen(file, false), CaptureOpen(file, true), CaptureInfo(file)};
    std::string full;
    for (const Record& r : records) {
      std::cout << r.line << "\n";
      full += r.full + "\n";
    }
    if (!dumpDir.empty()) {
      const fs::path target =
          fs::path(dumpDir) / (std::to_string(dumped++) + "-" + fs::path(file).filename().string() + ".txt");
      if (!WriteBytes(target, full)) {
        std::cerr << "quorvel-golden: cannot write " << target.string() << "\n";
        return 1;
      }
    }
  }
  return 0;
}
