// The compile mode: each BOS source compiled into a COB file, its errors
// and warnings printed as compilers print them, before its status line.
#include "cli/modes.h"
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

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

FileResult Compile(const InputFile& input, const compiler::CompileOptions& options, bool warnings) {
  if (input.bytes.size() > compiler::kMaxSourceBytes)
    return {Verdict::Failed, "not compiled: larger than 64 MB", std::nullopt, {}};
  SourceReader reader(input);
  compiler::CompileResult r = compiler::CompileBos(input.shown, reader, options);
  FileResult result{Verdict::Failed, "", std::nullopt, {}};
  for (const compiler::Diagnostic& d : r.diagnostics)
    if (warnings || d.severity == compiler::Severity::Error) result.messages.push_back(compiler::FormatDiagnostic(d));
  if (!r.ok) {
    result.status = "not compiled: " + Count(r.Count(compiler::Severity::Error), "error");
    return result;
  }
  const size_t warned = warnings ? r.Count(compiler::Severity::Warning) : 0;
  result.verdict = warned > 0 ? Verdict::Warned : Verdict::Clean;
  result.status = warned > 0 ? "compiled with " + Count(warned, "warning") : "compiled";
  result.output = std::string(r.bytes.begin(), r.bytes.end());
  return result;
}

}  // namespace

Mode CompileMode(const compiler::CompileOptions& options, bool warnings) {
  Mode mode;
  mode.inputExtension = ".bos";
  mode.outputExtension = ".cob";
  mode.doneWord = "compiled";
  mode.inputLimit = compiler::kMaxSourceBytes + 1;
  mode.run = [options, warnings](const InputFile& input) { return Compile(input, options, warnings); };
  return mode;
}

}  // namespace quorvel
