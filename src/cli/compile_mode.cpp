// The compile mode: each BOS source compiled into a COB file, its errors
// printed as compilers print them, before its status line.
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

FileResult Compile(const InputFile& input, const compiler::CompileOptions& options) {
  if (input.bytes.size() > compiler::kMaxSourceBytes)
    return {Verdict::Failed, "not compiled: larger than 64 MB", std::nullopt, {}};
  SourceReader reader(input);
  compiler::CompileResult r = compiler::CompileBos(input.shown, reader, options);
  if (r.ok) return {Verdict::Clean, "compiled", std::string(r.bytes.begin(), r.bytes.end()), {}};
  FileResult result{Verdict::Failed, "", std::nullopt, {}};
  for (const compiler::Diagnostic& d : r.diagnostics)
    if (d.severity == compiler::Severity::Error) result.messages.push_back(compiler::FormatDiagnostic(d));
  const size_t n = r.Count(compiler::Severity::Error);
  result.status = "not compiled: " + std::to_string(n) + (n == 1 ? " error" : " errors");
  return result;
}

}  // namespace

Mode CompileMode(const compiler::CompileOptions& options) {
  Mode mode;
  mode.inputExtension = ".bos";
  mode.outputExtension = ".cob";
  mode.doneWord = "compiled";
  mode.inputLimit = compiler::kMaxSourceBytes + 1;
  mode.run = [options](const InputFile& input) { return Compile(input, options); };
  return mode;
}

}  // namespace quorvel
