// libFuzzer entry: any bytes go through the whole open command, from the
// header to the banner (tables, branch targets, translation, post-processing).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "cob/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::Recorder recorder;
  recorder.keepLog = false;
  quorvel::Translator translator(recorder);
  translator.FillFixedTables();
  translator.OpenCobBytes("/fuzz/unit.cob", std::vector<uint8_t>(data, data + size));
  return 0;
}
