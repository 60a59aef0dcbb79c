// The sample unit that the quick start translates: a small tank with a
// turret, written the way the game's compiler lays such a unit out.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::test {

std::vector<uint8_t> SampleUnitCob();

}  // namespace quorvel::test
