// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "open/open_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::LineList lines;
  quorvel::OpenCobBytes(recorder, lines, "/fuzz/unit.cob", std::vector<uint8_t>(data, data + size));
  return 0;
}
