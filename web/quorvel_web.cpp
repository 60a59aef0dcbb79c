// The page's way into the core, compiled to WebAssembly: one call runs the
// open command on a file's bytes and leaves what the window would show in a
// buffer that web/quorvel.mjs reads. Everything the core is asked goes
// through this file, so that a change of the core's entry points is a change
// here alone.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cob/line_list.h"
#include "cob/recorder.h"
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

// Little-endian words and length-prefixed byte strings, read back by
// quorvel.mjs.
class Packer {
 public:
  void Word(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
  }
  void Text(const std::string& text) {
    Word(static_cast<uint32_t>(text.size()));
    bytes_ += text;
  }
  void Texts(const std::vector<std::string>& texts) {
    Word(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts) Text(text);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The translation of the last call, kept until the next call or qv_release.
std::string packed;
std::string bosBytes;

// Modes of quorvel.mjs, by number.
enum Mode : int { kText = 0, kLiteral = 1, kStructured = 2 };

}  // namespace

extern "C" {

// Buffers the page writes the file and its name into.
EMSCRIPTEN_KEEPALIVE uint8_t* qv_alloc(size_t size) { return new uint8_t[std::max<size_t>(size, 1)]; }
EMSCRIPTEN_KEEPALIVE void qv_free(uint8_t* buffer) { delete[] buffer; }

// The mod's headers for the structured text: the .h files given with the COB
// file (of a picked folder, or dropped with it). Set before qv_translate.
std::vector<quorvel::decompiler::HeaderFile> headerFiles;

EMSCRIPTEN_KEEPALIVE void qv_clear_headers() { headerFiles.clear(); }

EMSCRIPTEN_KEEPALIVE void qv_add_header(const char* name, size_t nameSize, const uint8_t* bytes, size_t size) {
  headerFiles.push_back({std::string(name, nameSize), std::string(bytes, bytes + size)});
}

// Translates `size` bytes at `bytes`, named `name` in the banner and the file
// label. Returns the packed result:
//   refused:    word 1, the reason
//   translated: word 0, the final status, word 1 when the red panel shows,
//               the eleven captions each with its value, the lists Lscript,
//               Lpieces and Pscript (a count, then the items), and the saved
//               text's address and length; in the structured mode then the
//               scripts that round-trip, the scripts compared, and the
//               round trip's summary as quorvel-cli --verify writes it.
// With `report`, the status texts and the pie's percentage go to
// Module.onProgress as they change.
//
// The structured mode shows what the window shows with its text: the panel,
// the lists and the red warning of the translation (whose walk alone decides
// them, so its post-processing is left out), and the round trip's status.
EMSCRIPTEN_KEEPALIVE const char* qv_translate(const uint8_t* bytes, size_t size, const char* name,
                                              size_t nameSize, int mode, int report) {
  packed.clear();
  bosBytes.clear();
  bosBytes.shrink_to_fit();

  PageDisplay display(report != 0);
  quorvel::LineList lines;
  quorvel::OpenOptions options;
  options.postProcessing = mode == kText;
  const quorvel::OpenResult result = quorvel::OpenCobBytes(display, lines, std::string(name, nameSize),
                                                           std::vector<uint8_t>(bytes, bytes + size), options);

  Packer out;
  if (result.outcome != quorvel::OpenOutcome::Translated || !result.file) {
    out.Word(1);
    out.Text(result.message);
    packed = out.bytes();
    return packed.data();
  }
  std::optional<quorvel::decompiler::StructuredResult> structured;
  if (mode == kStructured) {
    quorvel::LineList().swap(lines);  // the walk's text is not shown
    quorvel::decompiler::StructuredOptions structuredOptions;
    structuredOptions.headers = quorvel::decompiler::ParseHeaders(headerFiles);
    structured = quorvel::decompiler::OpenStructured(*result.file, structuredOptions);
    bosBytes = structured->Bytes();
    // The window's status line while it shows the structured text.
    quorvel::ShowStatus(display, structured->StatusLine());
  } else {
    bosBytes = quorvel::BosFileBytes(lines);
  }
  out.Word(0);
  out.Text(display.status);
  out.Word(display.errorPanelVisible ? 1 : 0);
  for (int i = 0; i < quorvel::kInfoLabelCount; ++i) {
    out.Text(quorvel::kInfoCaptions[i]);
    out.Text(display.infoLabels[static_cast<size_t>(i)]);
  }
  out.Texts(display.lscript);
  out.Texts(display.lpieces);
  out.Texts(display.pscript);
  out.Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bosBytes.data())));
  out.Word(static_cast<uint32_t>(bosBytes.size()));
  if (structured) {
    out.Word(static_cast<uint32_t>(structured->roundTrip->Matching()));
    out.Word(static_cast<uint32_t>(structured->roundTrip->scripts.size()));
    out.Text(structured->summary);
  }
  packed = out.bytes();
  return packed.data();
}

EMSCRIPTEN_KEEPALIVE size_t qv_result_size() { return packed.size(); }

// Gives back the memory of the last translation once the page has its copy.
EMSCRIPTEN_KEEPALIVE void qv_release() {
  std::string().swap(packed);
  std::string().swap(bosBytes);
}

// The window's fixed texts, packed as above: the caption, the eleven
// captions of the information panel and the three lines of the red panel.
EMSCRIPTEN_KEEPALIVE const char* qv_window_texts() {
  Packer out;
  out.Text(std::string(quorvel::kProductTitle) + "   " + quorvel::kAuthorCredit);
  for (const char* caption : quorvel::kInfoCaptions) out.Text(caption);
  for (const char* line : quorvel::kErrorPanelTexts) out.Text(line);
  packed = out.bytes();
  return packed.data();
}

}  // extern "C"
