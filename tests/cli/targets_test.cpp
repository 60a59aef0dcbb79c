// quorvel-cli -o: what each kind of target becomes. A regular file is
// replaced whole or not at all, through its links; what is not a regular file
// is written through or refused, never replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_files.h"

namespace quorvel::test {
namespace {

// Follows links, so for a link it describes the file at the far end. A failed stat is recorded as
// a test failure but does not stop the case: the caller gets the zeroed struct, whose inode number
// and mode are 0.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Reads the link itself, without following it. If the path is no longer a link, the error code
// overload gives an empty path instead of throwing, so the comparison with the expected text fails
// and the other checks still run.
std::string LinkText(const std::string& path) {
  std::error_code ec;
  return fs::read_symlink(path, ec).string();
}

// Comparing the device number as well as the type catches a node that was replaced by some other
// character device.
bool IsCharDevice(const std::string& path, dev_t rdev) {
  const struct stat st = StatOf(path);
  return S_ISCHR(st.st_mode) && st.st_rdev == rdev;
}

// Reads all a descriptor gives until its writers are gone.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // A read of 0 means that the last write end is closed, and an error of -1 ends the loop too.
  // While any write end stays open the read blocks, so a caller that holds one must close it
  // first.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// What a case sees after the run: the scratch folder, the run, the text
// a.cob gives alone, and what the case set up beforehand.
struct Seen {
  // All four members are references to locals of the loop that runs the cases, so a Seen is valid
  // only during the call of check.
  const ScratchDir& dir;
  const CliRun& run;
  const std::string& text;
  const struct stat& before;  // of the case's `watched` path, before the run
};

struct TargetCase {
  const char* what;
  // Sets up the target in the folder; returns the -o argument.
  std::function<std::string(const ScratchDir&)> make;
  // When not empty, the path must exist once make has returned, since that is when its stat is
  // taken.
  const char* watched;  // a path under the folder whose stat is taken before the run; "" none
  bool ordinary;        // run as an ordinary user would
  // The text also decides the expected exit code: one that starts with UNSCRIPT, or an empty one,
  // means 0, anything else 1. An empty one also leaves the comparison of standard error to check.
  const char* status;   // after "a.cob: ", with TARGET for the -o argument
  std::function<void(const Seen&)> check;
};

TEST(CliTargets, EachKindOfTarget) {
  // Taken before any run, so the later checks compare the nodes with what they were even if a run
  // with root's rights had replaced them.
  const dev_t devNull = StatOf("/dev/null").st_rdev, devFull = StatOf("/dev/full").st_rdev;
  auto file = [](const char* name, const char* text, mode_t mode = 0644) {
    // Captures by copy, because the returned function is called long after the parameters of the
    // outer one are gone. The chmod in it sets the exact mode, whatever the umask made of it at
    // creation.
    return [=](const ScratchDir& d) {
      const std::string path = d.Write(name, std::string(text));
      ::chmod(path.c_str(), mode);
      return path;
    };
  };
  const TargetCase cases[] = {
      {"a new name", [](const ScratchDir& d) { return d.path() + "/new.bos"; }, "", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) { EXPECT_EQ(ReadFile(s.dir.path() + "/new.bos"), s.text); }},
      {"a regular file: a new file renamed over it", file("t.bos", "old"), "t.bos", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(ReadFile(s.dir.path() + "/t.bos"), s.text);
         // The old file still exists while the new one is written beside it, so the two cannot
         // share an inode number; an equal number would mean the old file was written into.
         EXPECT_NE(StatOf(s.dir.path() + "/t.bos").st_ino, s.before.st_ino);
       }},
      {"a read-only file in a folder that may be written", file("t.bos", "old", 0444), "t.bos", true,
       "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(ReadFile(s.dir.path() + "/t.bos"), s.text);
         // A rename needs write permission on the folder, not on the file, so this succeeds for an
         // ordinary user. The mask drops the file type bits and keeps the permission, set-ID and
         // sticky bits.
         EXPECT_EQ(StatOf(s.dir.path() + "/t.bos").st_mode & 07777, 0444u);
       }},
      {"a link to a file: the file is replaced, the link stays",
       [](const ScratchDir& d) {
         fs::create_directories(d.path() + "/real");
         d.Write("real/t.bos", std::string("old"));
         ::chmod((d.path() + "/real/t.bos").c_str(), 0640);
         // A relative link is resolved from the folder that holds the link, not from the working
         // folder of the run.
         fs::create_symlink("real/t.bos", d.path() + "/link.bos");
         return d.path() + "/link.bos";
       },
       "real/t.bos", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(LinkText(s.dir.path() + "/link.bos"), "real/t.bos");
         EXPECT_EQ(ReadFile(s.dir.path() + "/real/t.bos"), s.text);
         EXPECT_EQ(StatOf(s.dir.path() + "/real/t.bos").st_mode & 07777, 0640u);
         EXPECT_NE(StatOf(s.dir.path() + "/real/t.bos").st_ino, s.before.st_ino) << "replaced, not written into";
       }},
      {"a link to a link to a file in another folder, the links in a folder that takes no new file",
       [](const ScratchDir& d) {
         fs::create_directories(d.path() + "/links");
         fs::create_directories(d.path() + "/real");
         d.Write("real/t.bos", std::string("old"));
         // The chain is links/first.bos, then links/second.bos, then ../real/t.bos, which from
         // links/ is real/t.bos. As links/ gets mode 0555, a new file put beside either link would
         // be refused to an ordinary user; it has to be made in real/.
         fs::create_symlink("../real/t.bos", d.path() + "/links/second.bos");
         fs::create_symlink("second.bos", d.path() + "/links/first.bos");
         ::chmod((d.path() + "/links").c_str(), 0555);
         return d.path() + "/links/first.bos";
       },
       "real/t.bos", true, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(LinkText(s.dir.path() + "/links/first.bos"), "second.bos");
         EXPECT_EQ(LinkText(s.dir.path() + "/links/second.bos"), "../real/t.bos");
         EXPECT_EQ(ReadFile(s.dir.path() + "/real/t.bos"), s.text);
         EXPECT_NE(StatOf(s.dir.path() + "/real/t.bos").st_ino, s.before.st_ino);
         ::chmod((s.dir.path() + "/links").c_str(), 0755);
       }},
      {"a dangling link: the file it names is made",
       [](const ScratchDir& d) {
         fs::create_symlink("made.bos", d.path() + "/link.bos");
         return d.path() + "/link.bos";
       },
       "", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(LinkText(s.dir.path() + "/link.bos"), "made.bos");
         EXPECT_EQ(ReadFile(s.dir.path() + "/made.bos"), s.text);
       }},
      {"links in a loop",
       [](const ScratchDir& d) {
         // Each link names the other, so following them never arrives at a file, and the system's
         // own message for that is expected.
         fs::create_symlink("b.bos", d.path() + "/a.bos");
         fs::create_symlink("a.bos", d.path() + "/b.bos");
         return d.path() + "/a.bos";
       },
       "", false, "cannot write TARGET: Too many levels of symbolic links",
       [](const Seen& s) { EXPECT_EQ(LinkText(s.dir.path() + "/a.bos"), "b.bos"); }},
      {"/dev/null, as root too", [](const ScratchDir&) { return std::string("/dev/null"); }, "", false,
       "UNSCRIPT COMPLETED", [&](const Seen&) { EXPECT_TRUE(IsCharDevice("/dev/null", devNull)); }},
      {"a link to /dev/null",
       [](const ScratchDir& d) {
         fs::create_symlink("/dev/null", d.path() + "/null.bos");
         return d.path() + "/null.bos";
       },
       "", false, "UNSCRIPT COMPLETED",
       [&](const Seen& s) {
         // Both ends are checked: the link must not have become a file, nor the device behind it.
         EXPECT_EQ(LinkText(s.dir.path() + "/null.bos"), "/dev/null");
         EXPECT_TRUE(IsCharDevice("/dev/null", devNull));
       }},
      {"a device that takes nothing", [](const ScratchDir&) { return std::string("/dev/full"); }, "", false,
       "cannot write TARGET: No space left on device",
       [&](const Seen&) { EXPECT_TRUE(IsCharDevice("/dev/full", devFull)); }},
      {"-: standard output", [](const ScratchDir&) { return std::string("-"); }, "", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) { EXPECT_EQ(s.run.out, s.text); }},
      {"/dev/stdout: the same stream", [](const ScratchDir&) { return std::string("/dev/stdout"); }, "", false,
       "UNSCRIPT COMPLETED", [](const Seen& s) { EXPECT_EQ(s.run.out, s.text); }},
      {"a link to /dev/stdout",
       [](const ScratchDir& d) {
         fs::create_symlink("/dev/stdout", d.path() + "/out.bos");
         return d.path() + "/out.bos";
       },
       "", false, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(s.run.out, s.text);
         EXPECT_EQ(LinkText(s.dir.path() + "/out.bos"), "/dev/stdout");
       }},
      {"/dev/stderr: the text, then the status line", [](const ScratchDir&) { return std::string("/dev/stderr"); }, "",
       false, "",
       [](const Seen& s) {
         // The text and the status line share this stream, so the case leaves its status empty and
         // compares the whole stream here, order included.
         EXPECT_EQ(s.run.err, s.text + s.dir.path() + "/a.cob: UNSCRIPT COMPLETED\n");
         EXPECT_EQ(s.run.out, "");
       }},
      {"a folder",
       [](const ScratchDir& d) {
         fs::create_directories(d.path() + "/t.bos");
         return d.path() + "/t.bos";
       },
       "", false, "cannot write TARGET: Is a directory", [](const Seen&) {}},
      {"a socket", [](const ScratchDir& d) { return Make(d, "t.bos", Kind::Socket); }, "t.bos", false,
       "cannot write TARGET: a socket is not written to",
       [](const Seen& s) { EXPECT_TRUE(S_ISSOCK(StatOf(s.dir.path() + "/t.bos").st_mode)); }},
      {"a file in a folder that takes no new file: written in place, shorter than before",
       [](const ScratchDir& d) {
         // Far longer than the text to be written, so if the file were not cut to its new length,
         // a tail of x would remain and the comparison would fail.
         const std::string path = d.Write("locked/t.bos", std::string(100000, 'x'));
         ::chmod(path.c_str(), 0640);
         return path;
       },
       "locked/t.bos", true, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(ReadFile(s.dir.path() + "/locked/t.bos"), s.text);
         const struct stat after = StatOf(s.dir.path() + "/locked/t.bos");
         // The opposite of the replaced files above: with no new file possible in the folder, the
         // inode must be the old one.
         EXPECT_EQ(after.st_ino, s.before.st_ino) << "the same file";
         EXPECT_EQ(after.st_mode & 07777, 0640u);
       }},
      {"a file in a folder that takes no new file: written in place, longer than before", file("locked/t.bos", "old"),
       "locked/t.bos", true, "UNSCRIPT COMPLETED",
       [](const Seen& s) {
         EXPECT_EQ(ReadFile(s.dir.path() + "/locked/t.bos"), s.text);
         EXPECT_EQ(StatOf(s.dir.path() + "/locked/t.bos").st_ino, s.before.st_ino);
       }},
      {"a read-only file in a folder that takes no new file", file("locked/t.bos", "old", 0444), "locked/t.bos", true,
       "cannot write TARGET: Permission denied",
       [](const Seen& s) { EXPECT_EQ(ReadFile(s.dir.path() + "/locked/t.bos"), "old"); }},
      {"a new name in a folder that takes no new file",
       [](const ScratchDir& d) { return d.path() + "/locked/new.bos"; }, "", true,
       "cannot write TARGET: Permission denied",
       [](const Seen& s) { EXPECT_FALSE(fs::exists(s.dir.path() + "/locked/new.bos")); }},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Made for each case before make runs, since several cases put their target in it. It loses
    // its write permission only after make, or a test run without root's rights could not set
    // those targets up.
    fs::create_directories(dir.path() + "/locked");
    const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
    const std::string text = Alone(a).out;
    const std::string target = c.make(dir);
    struct stat before {};
    // Taken between make and the run, so it holds the old target's inode. With an empty path it
    // stays zeroed, and such cases do not use it.
    if (*c.watched) before = StatOf(dir.path() + "/" + c.watched);
    ::chmod((dir.path() + "/locked").c_str(), 0555);
    CliRun r{};
    {
      // Root is not held back by permission bits, so the locked folder means something only with
      // an ordinary user's rights. The block ends this object's life right after the run, before
      // the folder's mode is set back and the checks read the files.
      const WithoutCapabilities ordinary = c.ordinary ? AsOrdinaryUser() : WithoutCapabilities({});
      r = RunQuorvelCli({"-o", target, a});
    }
    ::chmod((dir.path() + "/locked").c_str(), 0755);
    std::string status = c.status;
    // For /dev/full, "cannot write TARGET: No space left on device" becomes "cannot write
    // /dev/full: No space left on device". A status without the word stays as it is.
    if (const size_t at = status.find("TARGET"); at != std::string::npos) status.replace(at, 6, target);
    const bool done = status.rfind("UNSCRIPT", 0) == 0 || status.empty();
    EXPECT_EQ(r.status, done ? 0 : 1) << r.err;
    if (!status.empty()) {
      EXPECT_EQ(r.err, a + ": " + status + "\n");
    }
    // Holds for every kind of target: a failed run, or one that writes elsewhere, must not leave
    // part of the text here.
    EXPECT_TRUE(r.out.empty() || r.out == text) << "standard output holds the text or nothing";
    c.check({dir, r, text, before});
    // Folders are listed with a trailing slash, for which filename() is empty; index 0 of an empty
    // string is the null character, so they pass the test.
    for (const std::string& entry : Entries(dir.path()))
      EXPECT_NE(fs::path(entry).filename().string()[0], '.') << "a temporary file is left: " << entry;
  }
}

// A FIFO takes the text as its reader reads it; a descriptor named by
// /dev/fd/N takes it where that descriptor stands.
TEST(CliTargets, FifoAndDescriptor) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  const std::string text = Alone(a).out;
  {
    SCOPED_TRACE("a FIFO read by another thread");
    const std::string fifo = Make(dir, "pipe.bos", Kind::Fifo);
    std::string read;
    // The reader needs its own thread because opening a FIFO for reading waits for a writer, and a
    // plain open for writing waits for a reader.
    std::thread reader([&] {
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      // A failed ASSERT returns from this lambda only; the test itself goes on to the join.
      ASSERT_GE(fd, 0);
      read = ReadAll(fd);
      ::close(fd);
    });
    const CliRun r = RunQuorvelCli({"-o", fifo, a});
    // Should the run not have opened the FIFO, this lets the reader go.
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With O_NONBLOCK the open fails at once when nobody reads, which is the usual outcome after a
    // good run. If the reader is still waiting, the open succeeds and the close gives it an end of
    // file.
    if (unblock >= 0) ::close(unblock);
    // Must come before the text is compared, as the thread writes that string until it ends.
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, a + ": UNSCRIPT COMPLETED\n");
    EXPECT_EQ(read, text);
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
  }
  {
    SCOPED_TRACE("/dev/fd/N of a pipe");
    int fds[2];
    // Such a descriptor does not survive an exec, so the name /dev/fd/N built from it has meaning
    // only as long as the run happens without one.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Nobody reads until the run has returned, so a text larger than the pipe's capacity would
    // block the run for good.
    ASSERT_LT(text.size(), 65536u) << "the pipe must hold the whole text";
    const std::string target = "/dev/fd/" + std::to_string(fds[1]);
    const CliRun r = RunQuorvelCli({"-o", target, a});
    ::close(fds[1]);
    EXPECT_EQ(r.status, 0) << r.err;
    // Works only because the test's write end was closed just before; otherwise the read would
    // wait for more and never end.
    EXPECT_EQ(ReadAll(fds[0]), text);
    ::close(fds[0]);
  }
}

// A block device holds a file system; it is never written, by root either.
// The node made here stands for no device at all.
TEST(CliTargets, BlockDeviceIsRefused) {
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  const std::string node = dir.path() + "/disk.bos";
  // Making a device node takes a privilege that even root may lack in a container, so a failure
  // here skips the test.
  if (::mknod(node.c_str(), S_IFBLK | 0600, ::makedev(7, 255)) != 0)
    GTEST_SKIP() << "cannot make a block device node here: " << std::strerror(errno);
  const CliRun r = RunQuorvelCli({"-o", node, a});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, a + ": cannot write " + node + ": a block device is not written to\n");
  EXPECT_TRUE(S_ISBLK(StatOf(node).st_mode));
}

// Root replacing another user's file leaves it theirs, with its mode.
TEST(CliTargets, RootKeepsTheOwnerOfAReplacedFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir;
  const std::string a = Make(dir, "a.cob", Kind::Clean, 1);
  // Both ways of naming the output lead to the same file, a.bos beside a.cob, and must treat it
  // alike.
  for (const bool outDir : {false, true}) {
    SCOPED_TRACE(outDir ? "--out-dir" : "-o");
    const std::string target = dir.Write("a.bos", std::string("old"));
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    // Set after the chown, since a change of owner may clear the set-group-ID bit that 02640
    // carries.
    ASSERT_EQ(::chmod(target.c_str(), 02640), 0);
    const CliRun r = outDir ? RunQuorvelCli({"--out-dir", dir.path(), a}) : RunQuorvelCli({"-o", target, a});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(target), Alone(a).out);
    const struct stat st = StatOf(target);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    // Lets the second round start from a newly made file instead of the one the first round left.
    fs::remove(target);
  }
}

}  // namespace
}  // namespace quorvel::test
