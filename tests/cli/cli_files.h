// Files and conditions for the command-line tests: COB files of each kind
// a batch meets, listings of folders, and the permission checks an ordinary
// user meets, also when the tests run as root.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/cob_assembler.h"
#include "support/harness.h"
#include "support/sample_unit.h"

namespace quorvel::test {

namespace fs = std::filesystem;

inline constexpr const char* kPanelWarning = "; ERROR IN .COB FILE WARNING THIS FILE CAN CRASH TOTAL ANNIHILATION";
// The line after the status of a Kind::Panel file: what the warning is about.
inline constexpr const char* kPanelNote =
    "the tables start script 'B' at code word 3, which leaves it no code before its end; it was read from word 3";

// The kinds of input a batch meets; the first five translate. The last
// ones are no regular file: a FIFO no one writes to, a link to a device
// that never ends, a socket and a dangling link.
enum class Kind { Clean, Err, Var, Panel, Big, Refused, Empty, Missing, Fifo, Device, Socket, Dangling };

inline bool Translates(Kind kind) { return kind <= Kind::Big; }

inline std::vector<uint8_t> BytesOf(Kind kind, int variant) {
  switch (kind) {
    case Kind::Clean: return variant == 0 ? SampleUnitCob() : BuildCob(ScriptsListing(variant, "Walk"), {"base"});
    case Kind::Err:  // a piece whose name holds "err" shows in a body line
      return BuildCob("script Create\n  SHOW 0\n  push_const 0\n  RETURN\n", {"terrain"});
    case Kind::Var: return BuildCob("script Create\n  HIDE 0\n  push_const 0\n  RETURN\n", {"var01"});
    case Kind::Panel:  // script B starts on its own RETURN: its extent is repaired
      return BuildCob("script A\n  push_const 0\n  RETURN\nscript B\n  RETURN\n");
    case Kind::Big:  // long enough that smaller files given after it finish first
      return BuildCob(ScriptsListing(1500 + variant, "Long"), {"base"});
    case Kind::Refused: {
      CobPlan plan = PlanOf(ScriptsListing(1));
      plan.scriptCount = 0;
      return BuildCob(plan);
    }
    default: break;
  }
  return {};
}

// Makes a file of that kind (none for Missing) under the scratch folder.
inline std::string Make(const ScratchDir& dir, const std::string& name, Kind kind, int variant = 0) {
  const std::string path = dir.path() + "/" + name;
  switch (kind) {
    case Kind::Missing: return path;
    case Kind::Fifo: EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; return path;
    case Kind::Device: fs::create_symlink("/dev/zero", path); return path;
    case Kind::Dangling: fs::create_symlink("nowhere.cob", path); return path;
    case Kind::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      EXPECT_LT(path.size(), sizeof(address.sun_path)) << path;
      path.copy(address.sun_path, sizeof(address.sun_path) - 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
      ::close(fd);
      return path;
    }
    default: return dir.Write(name, BytesOf(kind, variant));
  }
}

// The text and the status line the file gives alone, to standard output.
inline CliRun Alone(const std::string& path) { return RunQuorvelCli({path}); }

// Every entry under `dir`, relative, folders marked by a trailing '/'; hidden
// ones included, so that a temporary file left behind shows.
inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    std::error_code ec;  // a link in a loop is no folder
    names.push_back(e.path().lexically_relative(dir).string() + (!e.is_symlink() && e.is_directory(ec) ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs a test body with another working folder.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

// Takes capabilities out of this thread's effective set for its lifetime
// (threads it starts meanwhile inherit that), so that root meets the checks
// an ordinary user meets. Nothing to do for a user who lacks them anyway.
class WithoutCapabilities {
 public:
  explicit WithoutCapabilities(std::initializer_list<int> caps) {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : caps) lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutCapabilities() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutCapabilities(const WithoutCapabilities&) = delete;
  WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

// Permission bits as they bind an ordinary user, root included.
inline WithoutCapabilities AsOrdinaryUser() {
  return WithoutCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FSETID});
}

}  // namespace quorvel::test
