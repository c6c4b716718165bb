/*
 * Runs the process, environment, host-file and output-line helpers against real programs and
 * files. Each case that touches the disk gets a temporary directory of its own, so the cases share
 * no state. The process cases start system programs by full path and compare exit code, output and
 * error text exactly wherever these are known in advance.
 */
#include "platform/testing/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/board.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

TEST(RunProcess, StdinGoesInAndBothStreamsComeBackApart) {
  TempDir dir;
  // Bytes as they are, NUL and Ctrl-Z among them, and more than a pipe holds.
  const std::string bytes = std::string("two\r\nlines\x1A\0", 12) + std::string(200000, 'x');
  // The length 12 keeps the NUL in the literal: 3 letters, CR LF, 5 letters, code 1A and the NUL.
  // With the 200000 letters behind it, cat must be fed and drained at the same time, or both sides
  // would block on full pipes.
  const Finished cat = RunProcess("/bin/cat", {}, {}, dir.path(), bytes);
  EXPECT_EQ(cat.exit_code, 0);
  EXPECT_EQ(cat.out, bytes);
  EXPECT_EQ(cat.err, "");

  const Finished missing = RunProcess("/bin/cat", {"no-such-file"}, {}, dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no-such-file"), std::string::npos) << missing.err;
}

TEST(RunProcess, OnlyTheGivenEnvironmentAndTheWorkingDirectory) {
  TempDir dir;
  fs::create_directories(dir.path() / "work");
  // env prints its whole environment, so the exact match also proves that nothing of the test's
  // own variables leaks in.
  const Finished env = RunProcess("/usr/bin/env", {}, {"A=1", "B=two words"}, dir.path());
  EXPECT_EQ(env.exit_code, 0) << env.err;
  EXPECT_EQ(env.out, "A=1\nB=two words\n");

  // -P resolves symbolic links, and the expected path goes through canonical for the same reason:
  // the temporary directory may itself lie behind a link.
  const Finished pwd = RunProcess("/bin/pwd", {"-P"}, {}, dir.path() / "work");
  EXPECT_EQ(pwd.exit_code, 0) << pwd.err;
  EXPECT_EQ(pwd.out, fs::canonical(dir.path() / "work").string() + "\n");

  // Arguments are words of their own: nothing in them is taken apart by a shell.
  const Finished echo = RunProcess("/bin/echo", {"a  b", "$(x)", "c;d"}, {}, dir.path());
  EXPECT_EQ(echo.out, "a  b $(x) c;d\n");
}

TEST(RunProcess, WhatCouldNotStartOrSetUp) {
  TempDir dir;
  // Three kinds of failure stay apart: 127 for a program that is not there, 126 for a missing
  // working directory, -1 for a program ended by a signal.
  EXPECT_EQ(RunProcess(dir.path() / "none", {}, {}, dir.path()).exit_code, 127);
  EXPECT_EQ(RunProcess("/bin/true", {}, {}, dir.path() / "none").exit_code, 126);
  EXPECT_EQ(RunProcess("/bin/sh", {"-c", "kill -9 $$"}, {}, dir.path()).exit_code, -1);
}

TEST(BoardEnvironment, NamesTheBoardsDriveAndLocks) {
  TempDir dir;
  const std::vector<std::string> env = BoardEnvironment(dir.path());
  EXPECT_EQ(env, (std::vector<std::string>{"ZORV_DRIVES=C=" + (dir.path() / "C").string(),
                                           "ZORV_DELAYS=off", "ZORV_LOCKDIR=" + (dir.path() / "io").string(),
                                           "PATH=/usr/bin:/bin"}));
  EXPECT_TRUE(fs::is_directory(dir.path() / "io"));
}

TEST(HostFiles, WrittenWithTheirDirectoriesAndReadBack) {
  TempDir dir;
  WriteHost(dir.path() / "a/b/file.txt", std::string("x\0y\r\n", 5));
  EXPECT_EQ(ReadHost(dir.path() / "a/b/file.txt"), std::string("x\0y\r\n", 5));
  EXPECT_EQ(ReadHost(dir.path() / "missing"), "");
  // An empty regular file now has the name "dir", so no directories can be made below it and the
  // write has to throw.
  WriteHost(dir.path() / "dir", "");
  EXPECT_THROW(WriteHost(dir.path() / "dir/under/a/file", "x"), std::exception);
}

TEST(OutputLines, TrailingBlanksAndCrGoTheLastLfEndsTheText) {
  EXPECT_EQ(OutputLines(""), std::vector<std::string>{});
  // The blanks before the CR go with it, the empty line between the two LFs is kept, and "b"
  // counts though no LF ends it.
  EXPECT_EQ(OutputLines("a  \r\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(OutputLines("  lead\n"), (std::vector<std::string>{"  lead"}));
  // HasLine compares a whole trimmed line: "Done!   " matches "Done!", but the mere beginning
  // "Done" does not.
  EXPECT_TRUE(HasLine("one\r\nDone!   \r\n", "Done!"));
  EXPECT_FALSE(HasLine("one\r\nDone!\r\n", "Done"));
  EXPECT_FALSE(HasLine("one\r\nDone!\r\n", "one\r"));
}

}  // namespace
}  // namespace platform::testing
