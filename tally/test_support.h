// Test helpers of the download count tools: FMS list lines built field by field, and the built
// programs started with stdout piped. Included by tests only.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/board.h"

namespace tally::testing {

// Runs a program on the board as its main does: the console is shut down at the end, which
// puts the exit message on stderr.
inline int RunToEnd(platform::testing::TestBoard& board, platform::ProgramRun run,
                    std::vector<std::string> args = {}) {
  const int code = board.Run(run, std::move(args));
  board.machine().console().Shutdown();
  return code;
}

// A file entry line: name (13), size (9), date (11), the description padded to `width`, then
// `count` (none for a list without the field) and the category.
inline std::string Entry(std::string_view name, std::string_view size, std::string_view description,
                         std::string_view count, std::string_view category = "001", int width = 46) {
  std::string line(name);
  line.resize(13, ' ');
  std::string size_field(size);
  while (size_field.size() < 8) size_field.insert(size_field.begin(), ' ');
  line += size_field + " ";
  line += " 03-15-94  ";
  std::string text(description);
  text.resize(static_cast<std::size_t>(width), ' ');
  line += text;
  line += count;
  line += category;
  return line;
}

// A header or extended description line: `text` padded to 33 + width, then the marks.
inline std::string Marked(std::string_view text, bool with_count, int width = 46) {
  std::string line(text);
  line.resize(33 + static_cast<std::size_t>(width), ' ');
  if (with_count) line += "    .";
  line += "  .";
  return line;
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHost(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Starts a built program in `cwd` with C: mapped to root/C, stdin empty and stdout and stderr
// piped into files, and waits for it.
inline Finished Start(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& root, const std::filesystem::path& cwd) {
  namespace fs = std::filesystem;
  const fs::path io = root / "io";
  fs::create_directories(io);
  std::vector<std::string> words = {std::string(ZORV_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"ZORV_DRIVES=C=" + (root / "C").string(), "ZORV_DELAYS=off",
                                       "ZORV_LOCKDIR=" + io.string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Finished done;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) done.exit_code = WEXITSTATUS(status);
  done.out = ReadHost(io / "stdout");
  done.err = ReadHost(io / "stderr");
  return done;
}

// Whether `text` holds `line` as one of its lines (trailing blanks and CR ignored).
inline bool HasLine(const std::string& text, const std::string& line) {
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string got = text.substr(at, end - at);
    while (!got.empty() && (got.back() == ' ' || got.back() == '\r')) got.pop_back();
    if (got == line) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace tally::testing
