// Writing an output so that nothing but the complete text ever replaces what
// was there, and nothing that is not a regular file is ever replaced.
#pragma once

#include <sys/stat.h>

#include <ostream>
#include <string>
#include <string_view>

#include "cob/result.h"

namespace quorvel {

// Where a target name leads once its symbolic links are followed: an open
// descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N), or
// a path whose last part is not a link (it may not exist yet).
struct ResolvedTarget {
  int descriptor = -1;
  std::string path;
  bool exists = false;
  struct stat st {};  // of `path`, when it exists
};

// The error's reason is why the links could not be followed.
[[nodiscard]] Result<ResolvedTarget> ResolveTarget(const std::string& target);

// The streams that stand for descriptors 1 and 2 when a target names them;
// null: write to the descriptor itself.
struct StandardStreams {
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

// Writes `bytes` to `target`, "-" being standard output. A regular file, or
// a name that is free, is replaced only once the whole text is written (a
// new file beside it, renamed over it); it keeps its permission bits, set-id
// ones included, and its owner where the writer may keep it. When no new file
// can be made beside an existing regular file, the file is written in place,
// its room reserved first. Links are followed and their target is replaced,
// never the link. Character devices and FIFOs are written through. On an
// Unwritable error ("cannot write TARGET: reason") a regular target is as it
// was.
[[nodiscard]] Result<void> WriteOutput(const std::string& target, std::string_view bytes,
                                       const StandardStreams& streams);

}  // namespace quorvel
