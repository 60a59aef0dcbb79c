// Reading a COB file from the file system, and showing its header.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cob/translator.h"

namespace quorvel {

namespace {

std::string HexField(int32_t value) { return "0x" + Hex(static_cast<uint32_t>(value), 8); }

// Reads at most `limit` bytes of the file; an empty message means success.
std::string ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  bytes->clear();
  bytes->resize(limit);
  size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd, bytes->data() + got, limit - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = std::strerror(errno);
      ::close(fd);
      return "cannot read " + path + ": " + reason;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes->resize(got);
  if (::close(fd) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace

LoadResult Translator::LoadCobFile(const std::string& path) {
  // One byte more than the image holds tells a file that does not fit.
  std::vector<uint8_t> bytes;
  const std::string error = ReadFileBytes(path, kCobImageSize + 1, &bytes);
  if (!error.empty()) return {OpenOutcome::IoError, 0, error};
  return LoadCobBytes(path, bytes);
}

LoadResult Translator::LoadCobBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  CobRead read = CobFile::FromBytes(bytes);
  state_.File = std::move(read.file);
  refusal_ = read.refusal;
  if (!state_.File && !refusal_.header) return {OpenOutcome::Refused, 0, refusal_.Message(path)};

  TranslatorState& s = state_;
  s.Image.assign(bytes.begin(), bytes.end());
  s.Image.resize(bytes.size() + 4, 0);
  const CobHeader& h = s.File ? s.File->Header() : *refusal_.header;
  s.Header = h;
  s.CodeStart = h.CodeStart();

  display_.SetInfoLabel(InfoLabel::INF01, HexField(h.Ident));
  display_.SetInfoLabel(InfoLabel::inf02, Decimal(h.ScriptCount));
  display_.SetInfoLabel(InfoLabel::inf03, Decimal(h.PieceCount));
  display_.SetInfoLabel(InfoLabel::inf04, Decimal(h.CodeLength));
  display_.SetInfoLabel(InfoLabel::inf05, Decimal(h.StaticVarCount));
  display_.SetInfoLabel(InfoLabel::inf06, HexField(h.ScriptCodeTableOffset));
  display_.SetInfoLabel(InfoLabel::inf07, HexField(h.ScriptNameTableOffset));
  display_.SetInfoLabel(InfoLabel::inf08, HexField(h.PieceNameTableOffset));
  display_.SetInfoLabel(InfoLabel::inf09, HexField(h.ScriptCodeOffset));
  display_.SetInfoLabel(InfoLabel::inf10, HexField(h.NameDataOffset));

  return {OpenOutcome::Translated, static_cast<int32_t>(bytes.size()), ""};
}

}  // namespace quorvel
