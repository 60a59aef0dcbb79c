// The ascending list of JUMP_IF_FALSE targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "support/cob_assembler.h"
#include "support/harness.h"
#include "translate/walk.h"

namespace quorvel::test {
namespace {

std::vector<int32_t> Targets(const Session& s) { return s.file().BranchTargets(); }
int32_t BranchCount(const Session& s) { return static_cast<int32_t>(s.file().BranchTargets().size()); }
// The innermost block the walk starts from: the greatest target.
int32_t BranchCursor(Session& s) { return Walk(s.file(), s.lines).branchCursor; }

// One script whose JUMP_IF_FALSE words have these targets, in file order.
std::vector<uint8_t> FileWithTargets(const std::vector<int32_t>& targets) {
  std::string listing = "script A\n";
  for (int32_t target : targets) listing += "  JUMP_IF_FALSE " + std::to_string(target) + "\n";
  listing += "  push_const 0\n  RETURN\n";
  return BuildCob(listing);
}

TEST(BranchTargets, OrdersOfTargets) {
  const struct {
    std::vector<int32_t> inFileOrder, sorted;
  } cases[] = {
      {{}, {}},
      {{5}, {5}},
      {{5, 3, 1}, {1, 3, 5}},
      {{7, 7, 2}, {2, 7, 7}},
      {{4, 9}, {4, 9}},
      {{9, 4}, {4, 9}},
      {{4, 3, 2, 1, 9}, {1, 2, 3, 4, 9}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Signed comparisons: -1 is the smallest, not 0xFFFFFFFF.
      {{-1, 2, 1}, {-1, 1, 2}},
      {{5, INT32_MIN, INT32_MAX, -7}, {INT32_MIN, -7, 5, INT32_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.inFileOrder));
    Session s;
    s.Load(FileWithTargets(c.inFileOrder));
    EXPECT_EQ(Targets(s), c.sorted);
    EXPECT_EQ(BranchCount(s), static_cast<int32_t>(c.sorted.size()));
    EXPECT_EQ(BranchCursor(s), static_cast<int32_t>(c.sorted.size()) - 1);
  }
}

TEST(BranchTargets, AnyOrderEndsSorted) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<int32_t> targets(rng() % 40);
    for (int32_t& t : targets) t = static_cast<int32_t>(rng() % 21) - 5;
    SCOPED_TRACE(testing::PrintToString(targets));
    Session s;
    s.Load(FileWithTargets(targets));
    std::sort(targets.begin(), targets.end());
    ASSERT_EQ(Targets(s), targets);
    ASSERT_EQ(BranchCursor(s), static_cast<int32_t>(targets.size()) - 1);
  }
}

TEST(BranchTargets, TheScanComparesValuesFromByte44ToTheFileEnd) {
  const CobPlan base = PlanOf("script A\n  push_const 0\n  RETURN\n", {"base", "turret"});
  const CobLayout l = LayoutOf(base);
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> patch;
    std::vector<int32_t> targets;
  } cases[] = {
      {"none", [](auto&) {}, {}},
      {"in the header: not scanned",
       [](auto& b) {
         PutWord(b, header::kIdent, 0x10066000);
         PutWord(b, header::kWord5, 0x10066000);
         PutWord(b, header::kScriptCode, 0x10066000);
       },
       {}},
      // The first piece name offset is a JUMP_IF_FALSE value; the offset of the
      // second piece name becomes its target.
      {"in the piece name table",
       [l](auto& b) { PutWord(b, static_cast<size_t>(l.pieceNameTable), 0x10066000); },
       {l.names + 2 + 5}},
      // A target equal to the JUMP_IF_FALSE value is not tested itself.
      {"a target word with the JUMP_IF_FALSE value",
       [](auto& b) {
         PutWord(b, 44, 0x10066000);
         PutWord(b, 48, 0x10066000);
       },
       {0x10066000}},
      // The missing target past the file's end reads as 0.
      {"as the file's last word",
       [](auto& b) {
         b.resize((b.size() + 3) / 4 * 4, 0);
         PutWord(b, b.size(), 0x10066000);
       },
       {0}},
      {"in a word that runs past the file's end",
       [](auto& b) {
         b.resize((b.size() + 3) / 4 * 4, 0);
         PutWord(b, b.size(), 0x10066000);
         b.resize(b.size() - 3);  // only the word's first byte (00) is in the file
       },
       {}},
      // Only words at 44 + 4k are tested.
      {"unaligned", [](auto& b) { PutWord(b, 46, 0x10066000); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = BuildCob(base);
    c.patch(bytes);
    Session s;
    const int32_t length = s.Load(bytes);
    ASSERT_EQ(length, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(Targets(s), c.targets);
    EXPECT_EQ(BranchCursor(s), static_cast<int32_t>(c.targets.size()) - 1);
  }
}

TEST(BranchTargets, TargetPastTheImageReadsZero) {
  std::vector<uint8_t> bytes = BuildCob("script A\n  push_const 0\n  RETURN\n");
  bytes.resize(kCobImageSize, 0);
  PutWord(bytes, kCobImageSize - 4, 0x10066000);
  PutWord(bytes, kCobImageSize - 12, 0x10066000);
  PutWord(bytes, kCobImageSize - 8, 77);
  Session s;
  s.Load(bytes);
  EXPECT_EQ(Targets(s), (std::vector<int32_t>{0, 77}));
}

TEST(BranchTargets, ASecondFileReplacesTheList) {
  Session s;
  s.Load(FileWithTargets({9, 3, 5}));
  s.Load(FileWithTargets({}));
  EXPECT_EQ(BranchCount(s), 0);
  EXPECT_EQ(BranchCursor(s), -1);
  s.Load(FileWithTargets({2}));
  EXPECT_EQ(Targets(s), (std::vector<int32_t>{2}));
}

}  // namespace
}  // namespace quorvel::test
