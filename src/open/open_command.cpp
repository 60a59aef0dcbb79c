/*
 * Runs the open command as two stages joined by one OpenResult. Loading turns a path or bytes into
 * a checked CobFile and fills the panel and lists, or records why it could not. Translating then
 * rewrites the caller's lines in place, and passes a result without a file straight through, so
 * the caller gets the load stage's own outcome and message.
 */
#include "open/open_command.h"

#include <utility>

#include "cob/file_bytes.h"
#include "post/post.h"

namespace quorvel {

namespace {

// The cast makes a negative field show its 32-bit pattern: -1 is formatted as 4294967295.
std::string HexField(int32_t value) { return "0x" + Hex(static_cast<uint32_t>(value), 8); }

// What every open shows first: no error panel, and the file's name.
void ShowFileName(Display& display, const std::string& path) {
  display.SetErrorPanelVisible(false);
  display.SetInfoLabel(InfoLabel::Label14, path);
}

// The stages after loading: the translation, then the post-processing.
OpenResult Translate(Display& display, LineList& lines, const std::string& path, OpenResult loaded,
                     const OpenOptions& options) {
  if (!loaded.file) return loaded;
  // This refers into the optional inside loaded, so loaded.file must stay in place until
  // post-processing has read the piece names.
  const CobFile& file = *loaded.file;
  loaded.outcome = OpenOutcome::Translated;
  loaded.translation = TranslateScripts(file, display, lines, {options.textBudget});
  // Post-processing needs the declaration index and rock unit length that the translation has just
  // produced, so it cannot run earlier.
  if (options.postProcessing)
    PostProcess(display, lines,
                {file.PieceNames(), loaded.translation.declarationIndex, loaded.translation.rockUnitLength, path});
  return loaded;
}

}  // namespace

void ShowHeader(Display& display, const CobHeader& h) {
  display.SetInfoLabel(InfoLabel::INF01, HexField(h.Ident));
  display.SetInfoLabel(InfoLabel::inf02, Decimal(h.ScriptCount));
  display.SetInfoLabel(InfoLabel::inf03, Decimal(h.PieceCount));
  display.SetInfoLabel(InfoLabel::inf04, Decimal(h.CodeLength));
  display.SetInfoLabel(InfoLabel::inf05, Decimal(h.StaticVarCount));
  display.SetInfoLabel(InfoLabel::inf06, HexField(h.ScriptCodeTableOffset));
  display.SetInfoLabel(InfoLabel::inf07, HexField(h.ScriptNameTableOffset));
  display.SetInfoLabel(InfoLabel::inf08, HexField(h.PieceNameTableOffset));
  display.SetInfoLabel(InfoLabel::inf09, HexField(h.ScriptCodeOffset));
  display.SetInfoLabel(InfoLabel::inf10, HexField(h.NameDataOffset));
}

void ShowTables(Display& display, const CobFile& file) {
  display.ClearList(HiddenList::Lscript);
  // Scripts and pieces are numbered from 1, so the loops include the count itself; a count of zero
  // leaves the list cleared.
  for (int32_t k = 1; k <= file.ScriptCount(); ++k) display.AppendToList(HiddenList::Lscript, file.ScriptName(k));
  display.ClearList(HiddenList::Lpieces);
  for (int32_t k = 1; k <= file.PieceCount(); ++k) display.AppendToList(HiddenList::Lpieces, file.PieceName(k));
  display.ClearList(HiddenList::Pscript);
  for (int32_t k = 1; k <= file.ScriptCount(); ++k)
    display.AppendToList(HiddenList::Pscript, Hex(static_cast<uint32_t>(file.ScriptStart(k)), 8) + " => " +
                                                  Hex(static_cast<uint32_t>(file.ScriptEnd(k)), 8));
}

OpenResult LoadCobBytes(Display& display, LineList& lines, const std::string& path, std::vector<uint8_t> bytes,
                        size_t maxBytes) {
  CobRead read = CobFile::FromBytes(std::move(bytes), maxBytes);
  OpenResult result;
  if (!read.file) {
    result.outcome = OpenOutcome::Refused;
    // The message is built while the refusal is still whole; it is moved into the result further
    // down.
    result.message = read.refusal.Message(path);
    if (read.refusal.header) {
      // The panel shows the new header; the old text would now pass for this
      // file's translation, so it goes.
      ShowHeader(display, *read.refusal.header);
      lines.clear();
      display.RepaintNow();
    }
    ShowStatus(display, result.message);
    result.refusal = std::move(read.refusal);
    return result;
  }
  // Header and tables are shown before the file is moved into the result, because read.file must
  // not be used for its contents afterwards.
  ShowHeader(display, read.file->Header());
  ShowTables(display, *read.file);
  result.outcome = OpenOutcome::Loaded;
  result.file = std::move(read.file);
  return result;
}

OpenResult LoadCobFile(Display& display, LineList& lines, const std::string& path) {
  // One byte more than the image holds tells a file that does not fit.
  Result<std::vector<uint8_t>> bytes = ReadInputFile(path, kCobImageSize + 1);
  if (!bytes) {
    OpenResult result;
    result.outcome = OpenOutcome::IoError;
    result.message = path + ": " + bytes.Reason();
    return result;
  }
  // That extra byte exceeds the default limit of LoadCobBytes, so the size check is left to that
  // stage.
  return LoadCobBytes(display, lines, path, std::move(bytes).Value());
}

OpenResult OpenCobFile(Display& display, LineList& lines, const std::string& path, const OpenOptions& options) {
  // The label is set before loading, so it names the new file even when opening fails.
  ShowFileName(display, path);
  return Translate(display, lines, path, LoadCobFile(display, lines, path), options);
}

OpenResult OpenCobBytes(Display& display, LineList& lines, const std::string& path, std::vector<uint8_t> bytes,
                        const OpenOptions& options) {
  ShowFileName(display, path);
  return Translate(display, lines, path, LoadCobBytes(display, lines, path, std::move(bytes)), options);
}

std::string BosFileBytes(const LineList& lines) {
  std::string out;
  size_t size = 0;
  // The two extra bytes are the CR LF: lines "ab" and "" need 4 + 2 = 6 bytes. The last line gets
  // its ending too, and no lines give an empty string.
  for (const std::string& line : lines) size += line.size() + 2;
  out.reserve(size);
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace quorvel
