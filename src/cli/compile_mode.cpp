// The compile mode: each BOS source compiled into a COB file, its errors
// and warnings printed as compilers print them, before its status line.
#include "cli/modes.h"
#include "cob/file_bytes.h"
#include "compare/compile_compare.h"
#include "compare/compile_status.h"
#include "compiler/compiler.h"

namespace quorvel {

namespace {

// The source as the batch runner read it; the files it includes from disk.
class SourceReader : public compiler::FileReader {
 public:
  SourceReader(const InputFile& input) : input_(input) {}
  compiler::FileContent Read(const std::string& path) override {
    if (path != input_.shown) return disk_.Read(path);
    compiler::FileContent content;
    content.status = compiler::FileContent::Status::Ok;
    content.bytes.assign(input_.bytes.begin(), input_.bytes.end());
    return content;
  }
  std::vector<std::string> List(const std::string& folder) override { return disk_.List(folder); }

 private:
  const InputFile& input_;
  compiler::DiskFileReader disk_;
};

FileResult Report(const compiler::CompileResult& r, bool warnings);

FileResult Compile(const InputFile& input, const compiler::CompileOptions& options, bool warnings) {
  if (input.bytes.size() > compiler::kMaxSourceBytes)
    return {Verdict::Failed, "not compiled: larger than 64 MB", std::nullopt, {}};
  SourceReader reader(input);
  return Report(compiler::CompileBos(input.shown, reader, options), warnings);
}

// The messages, the status and the bytes of a compilation.
FileResult Report(const compiler::CompileResult& r, bool warnings) {
  FileResult result{Verdict::Failed, "", std::nullopt, {}};
  for (const compiler::Diagnostic& d : r.diagnostics)
    if (warnings || d.severity == compiler::Severity::Error) result.messages.push_back(compiler::FormatDiagnostic(d));
  result.status = compare::CompileStatus(r, warnings);
  if (!r.ok) return result;
  const size_t warned = warnings ? r.Count(compiler::Severity::Warning) : 0;
  result.verdict = warned > 0 ? Verdict::Warned : Verdict::Clean;
  result.output = std::string(r.bytes.begin(), r.bytes.end());
  return result;
}

// The compilation in the dialect closest to a shipped file: its status line
// says how close, with the --dialect that gives the same without --like,
// then a line for each script that differs.
FileResult CompileLike(const InputFile& input, const compiler::CompileOptions& options, const std::string& shippedPath,
                       bool warnings) {
  if (input.bytes.size() > compiler::kMaxSourceBytes)
    return {Verdict::Failed, "not compiled: larger than 64 MB", std::nullopt, {}};
  const Result<std::vector<uint8_t>> shipped = ReadInputFile(shippedPath, static_cast<size_t>(kCobImageSize) + 1);
  if (!shipped) return {Verdict::Failed, "not compiled: " + shippedPath + ": " + shipped.Reason(), std::nullopt, {}};
  const CobRead read = CobFile::FromBytes(*shipped);
  if (!read.file)
    return {Verdict::Failed, "not compiled: " + shippedPath + ": " + read.refusal.reason, std::nullopt, {}};
  SourceReader reader(input);
  const compare::LikeMatch like = compare::CompileLike(input.shown, reader, options, *shipped);
  FileResult result = Report(like.result, warnings);
  if (!like.result.ok) return result;
  const compare::FileComparison& f = like.comparison;
  result.status = compare::LikeStatus(like, input.shown, shippedPath);
  if (f.identicalScripts != f.shippedScripts && result.verdict == Verdict::Clean) result.verdict = Verdict::Warned;
  return result;
}

}  // namespace

Mode CompileLikeMode(const compiler::CompileOptions& options, const std::string& shipped, bool warnings) {
  Mode mode = CompileMode(options, warnings);
  mode.run = [options, shipped, warnings](const InputFile& input) {
    return CompileLike(input, options, shipped, warnings);
  };
  return mode;
}

Mode CompileMode(const compiler::CompileOptions& options, bool warnings) {
  Mode mode;
  mode.inputExtension = ".bos";
  mode.outputExtension = ".cob";
  mode.doneWord = "compiled";
  mode.inputLimit = compiler::kMaxSourceBytes + 1;
  mode.run = [options, warnings](const InputFile& input) { return Compile(input, options, warnings); };
  // A COB file given to --compile: the compiler's own message says what to
  // do, where "FILE.cob is an input file" would not.
  mode.wrongKind = [](const std::vector<uint8_t>& bytes) { return compiler::LooksCompiled(bytes); };
  return mode;
}

}  // namespace quorvel
