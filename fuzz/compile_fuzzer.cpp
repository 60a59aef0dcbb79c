// libFuzzer entry for the compiler: the bytes up to the first two zero bytes
// are the source; what follows them is every file it includes, whatever the
// name, so that headers are fuzzed too. The input's length picks the
// dialect among every combination of settings, or none, so that a source's
// own "#pragma quorvel dialect" line is read. A file that compiles and reads
// back must write back the same; the dialect's text must read back as it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cob/cob_writer.h"
#include "compiler/compiler.h"

namespace {

// Serves the source, and the rest of the input for any other name.
class FuzzReader : public quorvel::compiler::FileReader {
 public:
  FuzzReader(std::string_view source, std::string_view header) : source_(source), header_(header) {}
  quorvel::compiler::FileContent Read(const std::string& path) override {
    quorvel::compiler::FileContent content;
    content.status = quorvel::compiler::FileContent::Status::Ok;
    content.bytes = std::string(path == "unit.bos" ? source_ : header_);
    return content;
  }
  std::vector<std::string> List(const std::string&) override { return {}; }

 private:
  std::string_view source_, header_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find(std::string_view("\0\0", 2));
  FuzzReader reader(input.substr(0, split), split == std::string_view::npos ? "" : input.substr(split + 2));
  quorvel::compiler::CompileOptions options;
  // linear x angular x rounding x return x logic x own-return-test, and none.
  constexpr int64_t kLinear[] = {163840, 65536, 81920, 40960};
  constexpr int64_t kAngular[][2] = {{182, 1}, {182044, 1000}, {65536, 360}};
  constexpr size_t kCombinations = 4 * 3 * 2 * 2 * 3 * 2;
  if (size_t k = size % (kCombinations + 1); k < kCombinations) {
    quorvel::compiler::Dialect d;
    d.linearScale = kLinear[k % 4], k /= 4;
    d.angularScale = kAngular[k % 3][0], d.angularDivisor = kAngular[k % 3][1], k /= 3;
    d.rounding = k % 2 ? quorvel::compiler::Rounding::Nearest : quorvel::compiler::Rounding::TowardZero, k /= 2;
    d.returnNewLocal = k % 2, k /= 2;
    d.logic = static_cast<quorvel::compiler::LogicGrouping>(k % 3), k /= 3;
    d.ownReturnTest = k % 2;
    if (quorvel::compiler::ParseDialect(quorvel::compiler::FormatDialect(d)).Optional() != d) __builtin_trap();
    options.dialect = d;
  }
  const quorvel::compiler::CompileResult r = quorvel::compiler::CompileBos("unit.bos", reader, options);
  // A compiled file that reads back as a COB file writes back the same.
  if (r.ok) {
    const quorvel::CobRead read = quorvel::CobFile::FromBytes(r.bytes);
    if (read.file && quorvel::WriteCob(*read.file) != r.bytes) __builtin_trap();
  }
  return 0;
}
