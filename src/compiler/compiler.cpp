#include "compiler/compiler.h"

#include <algorithm>

#include "compiler/codegen.h"
#include "compiler/parser.h"
#include "compiler/preprocessor.h"

namespace quorvel::compiler {

size_t CompileResult::Count(Severity severity) const {
  return static_cast<size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) { return d.severity == severity; }));
}

CompileResult CompileBos(const std::string& path, FileReader& reader, const CompileOptions& options) {
  CompileResult result;
  SourceSet sources;
  Diagnostics diags(sources, options.maxErrors == 0 ? 1 : options.maxErrors);
  Preprocessor pp(reader, sources, diags, options.includeDirs);
  std::string predefined;
  for (const auto& [name, value] : options.defines) predefined += "#define " + name + " " + value + "\n";
  if (pp.Begin(path, predefined)) {
    Program program;
    ParseProgram(pp, diags, options.dialect, program);
    if (!diags.AnyErrors()) result.parts = GenerateCode(program, options.dialect, diags);
  }
  result.ok = !diags.AnyErrors();
  if (result.ok) result.bytes = CobFile::LayOut(result.parts);
  result.diagnostics = diags.Take();
  return result;
}

}  // namespace quorvel::compiler
