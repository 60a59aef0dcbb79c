// The modes of the command line's batch runner, one source file each.
#pragma once

#include "cli/batch.h"
#include "compiler/compiler.h"
#include "decompiler/structured_open.h"

namespace quorvel {

// A mode from COB files to BOS texts, doing `run` on each.
Mode CobToBosMode(std::function<FileResult(const InputFile&)> run);

// COB files to BOS text; `literal` leaves out the post-processing.
Mode TranslationMode(bool literal);

// BOS sources to COB files, each compiled on its own; `warnings` false
// leaves the compiler's warnings out.
Mode CompileMode(const compiler::CompileOptions& options, bool warnings);

// The same, in the dialect that gives the most scripts of the shipped COB
// file `shipped`; a line says how many and which, and one line each script
// that differs.
Mode CompileLikeMode(const compiler::CompileOptions& options, const std::string& shipped, bool warnings);

// COB files to the structured BOS text, which compiles back to their code;
// the headers beside each file and in `includeDirs` give their names.
Mode StructuredMode(const decompiler::StructuredOptions& options = {},
                    const std::vector<std::string>& includeDirs = {});

// COB files through the round trip: the structured text compiled, its code
// compared with the file's; nothing is written. Ends with the totals. The
// text is made with the headers as --structured makes it.
Mode VerifyMode(const decompiler::StructuredOptions& options = {}, const std::vector<std::string>& includeDirs = {});

// A refusal as the status line gives it: the line names the file already,
// so the name at the head of the window's status text goes.
std::string WithoutPath(const std::string& message, const std::string& fullPath);

// The status line of a file refused as a COB file: "refused: " and the
// refusal without the path, or, for bytes that read as text, that they look like BOS source and
// --compile compiles them (a header of text counts scripts by the million).
std::string RefusedStatus(const std::string& message, const InputFile& input);
bool LooksLikeSourceText(const std::vector<uint8_t>& bytes);

}  // namespace quorvel
