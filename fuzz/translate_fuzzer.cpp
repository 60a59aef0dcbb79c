// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing),
// and through the structured translation and its round trip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "decompiler/decompiler.h"
#include "decompiler/round_trip.h"
#include "open/open_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  quorvel::OpenCobBytes(recorder, lines, "/fuzz/unit.cob", bytes);

  const quorvel::CobRead read = quorvel::CobFile::FromBytes(bytes);
  if (!read.file) return 0;
  // The structured text, and the compiler on it.
  const quorvel::decompiler::StructuredText text = quorvel::decompiler::Decompile(*read.file);
  quorvel::decompiler::VerifyRoundTrip(*read.file, text);
  return 0;
}
