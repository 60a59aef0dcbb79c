// The page's way into the core, compiled to WebAssembly: one call runs the
// open command on a file's bytes and leaves what the window would show in a
// buffer that web/quorvel.mjs reads; another compiles a source with the
// headers given beside it. Everything the core is asked goes
// through this file, so that a change of the core's entry points is a change
// here alone.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cob/line_list.h"
#include "cob/recorder.h"
#include "cob/words.h"
#include "compare/compile_compare.h"
#include "compare/compile_status.h"
#include "compiler/compiler.h"
#include "compiler/lexer.h"
#include "decompiler/headers.h"
#include "decompiler/structured_open.h"
#include "open/open_command.h"

namespace {

using quorvel::Recorder;

// Passes the status text and the pie's percentage to the page whenever the
// window would repaint them: after each status text, and when the gauge's
// percentage changes. The gauge keeps its progress inside its range as the
// window's pie does.
EM_JS(void, qv_progress, (const char* status, size_t length, int percent), {
  if (Module.onProgress) Module.onProgress(HEAPU8.subarray(status, status + length), percent);
});

class PageDisplay : public Recorder {
 public:
  explicit PageDisplay(bool report) : report_(report) { keepLog = false; }

  void SetStatus(const std::string& text) override {
    Recorder::SetStatus(text);
    Report();
  }
  void SetGaugeMinimum(int32_t value) override {
    Recorder::SetGaugeMinimum(value);
    GaugeChanged();
  }
  void SetGaugeMaximum(int32_t value) override {
    Recorder::SetGaugeMaximum(value);
    GaugeChanged();
  }
  void SetGaugeProgress(int32_t value) override {
    Recorder::SetGaugeProgress(value);
    GaugeChanged();
  }
  // A listening page sees every step of a run, as the window's pie does.
  void SetGaugeProgressRun(int32_t first, int32_t last) override {
    if (report_)
      quorvel::Display::SetGaugeProgressRun(first, last);
    else
      Recorder::SetGaugeProgressRun(first, last);
  }

 private:
  int Percent() const {
    const int64_t range = int64_t{gaugeMaximum} - gaugeMinimum;
    return range <= 0 ? 0 : static_cast<int>((int64_t{gaugeProgress} - gaugeMinimum) * 100 / range);
  }
  void GaugeChanged() {
    if (!report_) return;
    gaugeProgress = std::clamp(gaugeProgress, gaugeMinimum, std::max(gaugeMinimum, gaugeMaximum));
    if (Percent() != shownPercent_) Report();
  }
  void Report() {
    shownPercent_ = Percent();
    if (report_) qv_progress(status.data(), status.size(), shownPercent_);
  }

  // Nobody listening: a file makes thousands of gauge steps, and a call out
  // of the module for each would cost more than the translation.
  bool report_;
  // The pie starts empty: its design range is -100 to 0 at -100.
  int shownPercent_ = 0;
};

// The result of the last call and the byte strings it refers to, kept until
// the next call or qv_release. A deque never moves what it holds, so the
// addresses given out stay true while more is added.
std::string resultText;
std::deque<std::string> keptBytes;

// Results go to quorvel.mjs as JSON, so that their shape is written here
// alone: the module parses them and never counts fields. Texts from a COB
// file are Latin-1, one byte a character (bytes from 0x80 are escaped, so
// the JSON stays ASCII); names the page gave are UTF-8 and pass as they are.
// Large byte strings (a text of 60 MB) are not copied into the JSON: they
// stay in the module's memory until qv_release and stand as
// {"heap": [address, length]}, which the module turns into a Uint8Array.
class Json {
 public:
  Json& Begin() { return Open('{'); }
  Json& End() { return Close('}'); }
  Json& BeginList() { return Open('['); }
  Json& EndList() { return Close(']'); }
  Json& Key(std::string_view key) {
    Comma();
    Quote(key, false);
    out_ += ':';
    afterKey_ = true;
    return *this;
  }
  Json& Latin1(std::string_view text) {
    Comma();
    Quote(text, false);
    return *this;
  }
  // Names and paths as the page gave them; Latin-1 where they are not UTF-8.
  Json& Utf8(std::string_view text) {
    Comma();
    Quote(text, ValidUtf8(text));
    return *this;
  }
  Json& Number(int64_t value) {
    Comma();
    out_ += std::to_string(value);
    return *this;
  }
  Json& Bool(bool value) {
    Comma();
    out_ += value ? "true" : "false";
    return *this;
  }
  Json& Latin1s(const std::vector<std::string>& texts) {
    BeginList();
    for (const std::string& text : texts) Latin1(text);
    return EndList();
  }
  Json& Bytes(std::string bytes) {
    keptBytes.push_back(std::move(bytes));
    Begin().Key("heap").BeginList();
    Number(static_cast<int64_t>(reinterpret_cast<uintptr_t>(keptBytes.back().data())));
    Number(static_cast<int64_t>(keptBytes.back().size()));
    return EndList().End();
  }
  const std::string& text() const { return out_; }

 private:
  Json& Open(char bracket) {
    Comma();
    out_ += bracket;
    first_ = true;
    return *this;
  }
  Json& Close(char bracket) {
    out_ += bracket;
    first_ = false;
    return *this;
  }
  void Comma() {
    if (!first_ && !afterKey_) out_ += ',';
    first_ = afterKey_ = false;
  }
  void Quote(std::string_view text, bool utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (const char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (byte < 0x20 || (byte >= 0x7f && !utf8)) {
        out_ += "\\u00";
        out_ += kHex[byte >> 4];
        out_ += kHex[byte & 15];
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  static bool ValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<uint8_t>(text[i]);
      const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
      if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xc2)) return false;
      for (size_t k = 1; k < length; ++k)
        if ((static_cast<uint8_t>(text[i + k]) >> 6) != 2) return false;
      i += length;
    }
    return true;
  }

  std::string out_;
  bool first_ = true;
  bool afterKey_ = false;
};

// Starts a call's result: what the last one kept is let go.
Json Result() {
  resultText.clear();
  std::deque<std::string>().swap(keptBytes);
  return Json();
}

const char* Finish(const Json& out) {
  resultText = out.text();
  return resultText.c_str();
}

// The texts the page can ask for, by the names quorvel.mjs gives them.
struct TextMode {
  const char* name;
  bool postProcessing;
  bool structured;
};
constexpr TextMode kModes[] = {
    {"text", true, false},        // the translation with every naming pass
    {"literal", false, false},    // the lines as the pattern readers made them
    {"structured", false, true},  // blocks and expressions, compiling back to the code
};

// --- Compiling ----------------------------------------------------------------

// The files of one compilation, held in memory by the names the page gave.
// An #include finds a file by its path when one was given under it, else by
// its last part, first as written, then in any letter case: the headers
// given beside a source are found wherever the source expects them.
class GivenFiles : public quorvel::compiler::FileReader {
 public:
  void Add(std::string name, std::string bytes) { files_.emplace_back(std::move(name), std::move(bytes)); }
  // The first source among the files, which is the one compiled.
  const std::pair<std::string, std::string>* Main() const {
    for (const auto& file : files_)
      if (IsSource(file.first)) return &file;
    return nullptr;
  }

  quorvel::compiler::FileContent Read(const std::string& path) override {
    quorvel::compiler::FileContent content;
    const std::string* bytes = Find(path);
    if (!bytes) return content;
    if (bytes->size() > quorvel::compiler::kMaxSourceBytes) {
      content.status = quorvel::compiler::FileContent::Status::TooLarge;
      return content;
    }
    content.status = quorvel::compiler::FileContent::Status::Ok;
    content.bytes = *bytes;
    return content;
  }
  // Every file stands beside every other: the compiler's search in any
  // letter case finds a header under the name it has here.
  std::vector<std::string> List(const std::string&) override {
    std::vector<std::string> names;
    for (const auto& file : files_) names.push_back(BaseName(file.first));
    return names;
  }

 private:
  static bool IsSource(const std::string& name) {
    return name.size() >= 4 && quorvel::compiler::FoldLower(name.substr(name.size() - 4)) == ".bos";
  }
  static std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

  const std::string* Find(const std::string& path) const {
    for (const auto& file : files_)
      if (file.first == path) return &file.second;
    const std::string base = BaseName(path);
    for (const auto& file : files_)
      if (BaseName(file.first) == base) return &file.second;
    const std::string folded = quorvel::compiler::FoldLower(base);
    for (const auto& file : files_)
      if (quorvel::compiler::FoldLower(BaseName(file.first)) == folded) return &file.second;
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> files_;
};

// What the next qv_compile compiles, handed over one piece at a time.
GivenFiles givenFiles;
quorvel::compiler::CompileOptions givenOptions;
std::string givenError;  // the first option that cannot be taken
// The shipped file to match (--like), when one was given, and its name.
std::optional<std::vector<uint8_t>> givenLike;
std::string givenLikeName;

void WriteDiagnostics(Json& out, const std::vector<quorvel::compiler::Diagnostic>& diagnostics, bool warnings) {
  out.Key("diagnostics").BeginList();
  for (const quorvel::compiler::Diagnostic& d : diagnostics) {
    const bool error = d.severity == quorvel::compiler::Severity::Error;
    if (!error && !warnings) continue;
    out.Begin();
    out.Key("file").Utf8(d.file);
    out.Key("line").Number(d.line);
    out.Key("column").Number(d.column);
    out.Key("severity").Latin1(error ? "error" : "warning");
    out.Key("message").Latin1(d.message);
    out.Key("text").Utf8(quorvel::compiler::FormatDiagnostic(d));
    out.End();
  }
  out.EndList();
}

// The information panel as the window shows it: each caption with its
// value, the file label holding the name as given.
void WriteInfo(Json& out, const std::array<std::string, quorvel::kInfoLabelCount>& labels) {
  out.Key("info").Begin();
  for (int i = 0; i < quorvel::kInfoLabelCount; ++i) {
    const std::string& value = labels[static_cast<size_t>(i)];
    out.Key(quorvel::kInfoCaptions[i]);
    if (i == 0)
      out.Utf8(value);
    else
      out.Latin1(value);
  }
  out.End();
}

// The panel of a compiled file, as opening it would show it (quorvel-cli
// --info): its header's values, under the source's name. It is read as
// the panel reads a file, without the translation's limit of 131,072 bytes.
void WriteCompiledInfo(Json& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  const quorvel::CobRead read = quorvel::CobFile::FromBytes(bytes, quorvel::kLongCobBytes);
  const quorvel::CobHeader* header = read.file             ? &read.file->Header()
                                     : read.refusal.header ? &*read.refusal.header
                                                           : nullptr;
  if (!header) return;
  Recorder panel;
  panel.keepLog = false;
  panel.SetInfoLabel(quorvel::InfoLabel::Label14, name);
  quorvel::ShowHeader(panel, *header);
  WriteInfo(out, panel.infoLabels);
}

}  // namespace

extern "C" {

// Buffers the page writes files and names into.
EMSCRIPTEN_KEEPALIVE uint8_t* qv_alloc(size_t size) { return new uint8_t[std::max<size_t>(size, 1)]; }
EMSCRIPTEN_KEEPALIVE void qv_free(uint8_t* buffer) { delete[] buffer; }

// The mod's headers for the structured text: the .h files given with the COB
// file (of a picked folder, or dropped with it). Set before qv_translate.
std::vector<quorvel::decompiler::HeaderFile> headerFiles;

EMSCRIPTEN_KEEPALIVE void qv_clear_headers() { headerFiles.clear(); }

EMSCRIPTEN_KEEPALIVE void qv_add_header(const char* name, size_t nameSize, const uint8_t* bytes, size_t size) {
  headerFiles.push_back({std::string(name, nameSize), std::string(bytes, bytes + size)});
}

// What the page shows before any file, and what it must know of the core:
//   title     the window's caption
//   captions  the information panel's captions, in its order
//   warning   the three lines of the red panel
//   modes     the texts qv_translate makes, by name
//   dialects  what qv_compile's dialect takes
//   limits    the longest COB file and BOS source taken, in bytes; the page
//             reads one byte more of a file, which tells one too long
EMSCRIPTEN_KEEPALIVE const char* qv_about() {
  Json out = Result();
  out.Begin();
  out.Key("title").Latin1(std::string(quorvel::kProductTitle) + "   " + quorvel::kAuthorCredit);
  out.Key("captions").BeginList();
  for (const char* caption : quorvel::kInfoCaptions) out.Latin1(caption);
  out.EndList();
  out.Key("warning").BeginList();
  for (const char* line : quorvel::kErrorPanelTexts) out.Latin1(line);
  out.EndList();
  out.Key("modes").BeginList();
  for (const TextMode& mode : kModes) out.Latin1(mode.name);
  out.EndList();
  out.Key("dialects").BeginList();
  for (const quorvel::compiler::NamedDialect& d : quorvel::compiler::KnownDialects()) out.Latin1(d.name);
  out.EndList();
  out.Key("limits").Begin();
  out.Key("cob").Number(quorvel::kCobImageSize);
  out.Key("bos").Number(static_cast<int64_t>(quorvel::compiler::kMaxSourceBytes));
  out.End();
  out.End();
  return Finish(out);
}

// Translates `size` bytes at `bytes` into the text of kModes[mode], the file
// named `name` in the banner and the file label. Gives
//   { "refused": reason }
// or
//   { "status", "warning" (the red panel shows), "cause" (with the warning:
//     which script did not start where the tables say), "info" (each caption with
//     its value), "scripts", "pieces", "extents" (the lists Lscript, Lpieces
//     and Pscript), "bos" (the saved text) }
// and in the structured mode "roundTrip": { "scripts" that round-trip,
// "of" the scripts compared, the "summary" as quorvel-cli --verify writes
// it }. With `report`, the status texts and the pie's percentage go to
// Module.onProgress as they change.
//
// The structured mode shows what the window shows with its text: the panel,
// the lists and the red warning of the translation (whose walk alone decides
// them, so its post-processing is left out), and the round trip's status.
EMSCRIPTEN_KEEPALIVE const char* qv_translate(const uint8_t* bytes, size_t size, const char* name, size_t nameSize,
                                              int modeIndex, int report) {
  Json out = Result();
  const TextMode* mode = &kModes[std::clamp<int>(modeIndex, 0, std::size(kModes) - 1)];

  PageDisplay display(report != 0);
  quorvel::LineList lines;
  quorvel::OpenOptions options;
  options.postProcessing = mode->postProcessing;
  const quorvel::OpenResult result = quorvel::OpenCobBytes(display, lines, std::string(name, nameSize),
                                                           std::vector<uint8_t>(bytes, bytes + size), options);

  out.Begin();
  if (result.outcome != quorvel::OpenOutcome::Translated || !result.file) {
    out.Key("refused").Latin1(result.message);
    return Finish(out.End());
  }
  std::optional<quorvel::decompiler::StructuredResult> structured;
  std::string bos;
  if (mode->structured) {
    quorvel::LineList().swap(lines);  // the walk's text is not shown
    quorvel::decompiler::StructuredOptions structuredOptions;
    structuredOptions.headers = quorvel::decompiler::ParseHeaders(headerFiles);
    structured = quorvel::decompiler::OpenStructured(*result.file, structuredOptions);
    bos = structured->Bytes();
    // The window's status line while it shows the structured text.
    quorvel::ShowStatus(display, structured->StatusLine());
  } else {
    bos = quorvel::BosFileBytes(lines);
  }
  quorvel::LineList().swap(lines);
  out.Key("status").Latin1(display.status);
  out.Key("warning").Bool(display.errorPanelVisible);
  if (display.errorPanelVisible) out.Key("cause").Latin1(quorvel::MisplacedStartLine(*result.file, result.translation));
  WriteInfo(out, display.infoLabels);
  out.Key("scripts").Latin1s(display.lscript);
  out.Key("pieces").Latin1s(display.lpieces);
  out.Key("extents").Latin1s(display.pscript);
  out.Key("bos").Bytes(std::move(bos));
  if (structured) {
    out.Key("roundTrip").Begin();
    out.Key("scripts").Number(static_cast<int64_t>(structured->roundTrip->Matching()));
    out.Key("of").Number(static_cast<int64_t>(structured->roundTrip->scripts.size()));
    out.Key("summary").Latin1(structured->summary);
    out.End();
  }
  return Finish(out.End());
}

// A compilation is handed over in pieces: qv_compile_begin, then each file
// (the first .bos is compiled; the others are what #include finds) and each
// definition, then qv_compile.
EMSCRIPTEN_KEEPALIVE void qv_compile_begin() {
  givenFiles = GivenFiles();
  givenOptions = quorvel::compiler::CompileOptions();
  givenError.clear();
  givenLike.reset();
  givenLikeName.clear();
}

EMSCRIPTEN_KEEPALIVE void qv_compile_file(const char* name, size_t nameSize, const char* bytes, size_t size) {
  givenFiles.Add(std::string(name, nameSize), std::string(bytes, size));
}

// A definition as -D takes it: NAME or NAME=VALUE (1 without a value).
EMSCRIPTEN_KEEPALIVE void qv_compile_define(const char* text, size_t size) {
  const std::string definition(text, size);
  const size_t equals = definition.find('=');
  const std::string name = definition.substr(0, equals);
  const bool identifier =
      !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  if (!identifier && givenError.empty())
    givenError = "a definition needs NAME or NAME=VALUE, not " + quorvel::compiler::Quoted(definition);
  givenOptions.defines.emplace_back(name, equals == std::string::npos ? "1" : definition.substr(equals + 1));
}

// The shipped COB file to compile like (--like), named `name` in the
// status.
EMSCRIPTEN_KEEPALIVE void qv_compile_like(const char* name, size_t nameSize, const uint8_t* bytes, size_t size) {
  givenLikeName.assign(name, nameSize);
  givenLike.emplace(bytes, bytes + size);
}

// Compiles what was handed over, as quorvel-cli --compile does (`warnings`
// 0 is its -w; `dialect` its --dialect, a preset or settings). Gives
//   { "status" (the CLI's status line after "FILE: ", with the lines that
//     follow it when matched with a shipped file), "diagnostics": [{
//     "file", "line", "column", "severity", "message", "text" (the line
//     the CLI prints) }], "cob" (the file's bytes, when it compiled), "info"
//     (with "cob": the compiled file's panel, its header's values under
//     the source's name) }
// or { "error": reason } when the options are wrong.
EMSCRIPTEN_KEEPALIVE const char* qv_compile(const char* dialect, size_t dialectSize, int warnings) {
  Json out = Result();
  out.Begin();
  const std::string dialectText(dialect, dialectSize);
  if (!dialectText.empty() && givenError.empty()) {
    const quorvel::Result<quorvel::compiler::Dialect> parsed = quorvel::compiler::ParseDialect(dialectText);
    givenOptions.dialect = parsed.Optional();
    if (!parsed) {
      const std::string& reason = parsed.Reason();
      std::string presets;
      for (const quorvel::compiler::NamedDialect& d : quorvel::compiler::KnownDialects())
        presets += (presets.empty() ? "" : ", ") + std::string(d.name);
      givenError =
          "invalid dialect " + quorvel::compiler::Quoted(dialectText) + ": " + reason + "; the presets are " + presets;
    }
  }
  const auto* main = givenFiles.Main();
  if (!givenError.empty()) {
    out.Key("error").Utf8(givenError);
    return Finish(out.End());
  }
  if (!main) {
    out.Key("error").Latin1("no .bos file among the files");
    return Finish(out.End());
  }
  if (main->second.size() > quorvel::compiler::kMaxSourceBytes) {
    out.Key("status").Latin1("not compiled: larger than 64 MB");
    out.Key("diagnostics").BeginList().EndList();
    return Finish(out.End());
  }
  std::optional<quorvel::compare::LikeMatch> like;
  if (givenLike) {
    const quorvel::CobRead read = quorvel::CobFile::FromBytes(*givenLike);
    if (!read.file) {
      out.Key("status").Utf8("not compiled: " + givenLikeName + ": " + read.refusal.reason);
      out.Key("diagnostics").BeginList().EndList();
      return Finish(out.End());
    }
    like = quorvel::compare::CompileLike(main->first, givenFiles, givenOptions, *givenLike);
  }
  const quorvel::compiler::CompileResult& r =
      like ? like->result : quorvel::compiler::CompileBos(main->first, givenFiles, givenOptions);
  out.Key("status").Utf8(like && r.ok ? quorvel::compare::LikeStatus(*like, main->first, givenLikeName)
                                      : quorvel::compare::CompileStatus(r, warnings != 0));
  WriteDiagnostics(out, r.diagnostics, warnings != 0);
  if (r.ok) {
    out.Key("cob").Bytes(std::string(r.bytes.begin(), r.bytes.end()));
    WriteCompiledInfo(out, main->first, r.bytes);
  }
  if (like && r.ok)
    out.Key("like")
        .Begin()
        .Key("scripts")
        .Number(static_cast<int64_t>(like->comparison.identicalScripts))
        .Key("of")
        .Number(static_cast<int64_t>(like->comparison.shippedScripts))
        .Key("dialect")
        .Latin1(quorvel::compiler::FormatDialect(r.dialect))
        .End();
  givenFiles = GivenFiles();
  givenLike.reset();
  return Finish(out.End());
}

EMSCRIPTEN_KEEPALIVE size_t qv_result_size() { return resultText.size(); }

// Gives back the memory of the last result once the page has its copy.
EMSCRIPTEN_KEEPALIVE void qv_release() {
  std::string().swap(resultText);
  std::deque<std::string>().swap(keptBytes);
}

}  // extern "C"
