// libFuzzer entry: any bytes that fit the image go through the whole open
// command (tables, branch targets, translation, post-processing).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cob/recorder.h"
#include "cob/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 131072) return 0;
  quorvel::Recorder recorder;
  recorder.logProgress = false;
  quorvel::Translator translator(recorder);
  translator.FillFixedTables();
  const std::vector<uint8_t> bytes(data, data + size);
  const quorvel::LoadResult load = translator.LoadCobBytes(bytes);
  if (load.outcome != quorvel::OpenOutcome::Translated) return 0;
  if (!translator.CheckScriptTables(load.FileLength).empty()) return 0;
  translator.State().FilePath = "/fuzz/unit.cob";
  translator.ReadScriptTables();
  translator.CollectBranchTargets(load.FileLength);
  translator.TranslateScripts();
  return 0;
}
