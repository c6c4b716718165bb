/*
 * Runs a program in a detached tmux pane and drives it by one short tmux command after another,
 * all through RunProcess. The constructor writes a shell script into the temporary directory and
 * starts the server on a socket there. The script leaves its findings as files: settings before,
 * process id, exit code, settings after. The waiting and status methods poll those files or
 * capture the pane, so no state has to be kept in step with the program.
 */
#include "platform/testing/tmux.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/testing/process.h"

extern char** environ;

namespace platform::testing {

namespace fs = std::filesystem;

namespace {

// The one session of the terminal's private server.
constexpr const char* kSession = "t";

// Goes through PATH in order and takes the first executable tmux; an empty path means there is
// none. An empty entry stands for the current directory, so "/a::/b" tries /a, then ".", then /b.
fs::path FindTmux() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // The entry without a colon behind it is the last one; this test must come before
    // remove_prefix, which needs a real position.
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// A word for the pane's shell script, in single quotes.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// RunProcess passes on just the variables it is given, so tmux gets the test's environment as an
// explicit copy.
std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> env;
  for (char** v = environ; v != nullptr && *v != nullptr; ++v) env.emplace_back(*v);
  return env;
}

}  // namespace

bool TmuxInstalled() { return !FindTmux().empty(); }

Terminal::Terminal(const fs::path& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const fs::path& cwd)
    : tmux_(FindTmux()), env_(OwnEnvironment()) {
  // Without tmux, started_ stays false and the destructor has no server to end.
  if (tmux_.empty()) return;
  // The program is exec'd by a shell of its own that notes its process id first, so the pane's
  // shell sees the program's own exit code and a test can signal the program itself.
  // The pane's shell is in the terminal's foreground group with the program: it catches the
  // Ctrl-C meant for the program (the program gets the default action back at its exec) and
  // goes on to note how the program ended.
  std::string run = "trap : INT\ncd " + Quote(cwd.string()) + "\n" + "stty -g > " + Quote(Noted("before").string()) + "\n";
  // The assignments stand before the command on its own line, so they hold for the program and not
  // for the pane's shell. The name stays outside the quotes, since a quoted name would be no
  // assignment: GREETING=it's a word becomes GREETING='it'\''s a word'. An entry without "=" is
  // set to the empty string.
  for (const std::string& variable : env) {
    const std::size_t equals = variable.find('=');
    run += variable.substr(0, equals) + "=" + Quote(equals == std::string::npos ? "" : variable.substr(equals + 1)) + " ";
  }
  // The word after the inner script becomes its $0, here the file for the process id; the words
  // after that are "$@", the program and its arguments. exec keeps the process id, so the number
  // noted is the program's.
  run += "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + Quote(Noted("pid").string()) + " " + Quote(program.string());
  for (const std::string& arg : args) run += " " + Quote(arg);
  // The exit code is written before the "after" file, whose existence is what ended() asks for, so
  // a caller that sees the end finds the exit code there. The sleep holds the pane open for
  // reading, for 60 seconds at most.
  run += "\necho $? > " + Quote(Noted("rc").string()) + "\n" + "stty -g > " + Quote(Noted("after").string()) + "\n" +
         "exec sleep 60\n";
  WriteHost(Noted("run.sh"), run);
  // The socket keeps this server apart from any other, and /dev/null as configuration keeps the
  // user's own settings out.
  const Finished started = RunProcess(tmux_,
                                      {"-S", Noted("tmux.sock").string(), "-f", "/dev/null", "new-session", "-d", "-x",
                                       "80", "-y", "25", "-s", kSession, "sh " + Quote(Noted("run.sh").string())},
                                      env_, dir_.path());
  // This tells that tmux made the session, not that the program could be started; that shows in
  // ExitCode.
  started_ = started.exit_code == 0;
}

Terminal::~Terminal() {
  // The members still exist while this body runs, so the socket in dir_ can be reached before the
  // directory goes.
  if (started_) Tmux({"kill-server"});
}

std::string Terminal::Tmux(const std::vector<std::string>& words) const {
  std::vector<std::string> args = {"-S", Noted("tmux.sock").string()};
  args.insert(args.end(), words.begin(), words.end());
  // Only the standard output is passed on: a tmux command that fails looks like one that printed
  // nothing.
  return RunProcess(tmux_, args, env_, dir_.path()).out;
}

std::string Terminal::Pane() const { return Tmux({"capture-pane", "-p", "-t", kSession}); }

std::string Terminal::PaneInColour() const { return Tmux({"capture-pane", "-e", "-p", "-t", kSession}); }

bool Terminal::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds every) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is asked before the clock, so it is tried at least once even with a timeout of
  // 0, and once more after the last sleep. The wait can overrun the timeout by about one `every`.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

bool Terminal::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  // Each try captures the pane anew. Text that wraps at the pane's edge is split by a line feed in
  // the capture and is not found as one piece.
  return WaitUntil([&] { return Pane().find(text) != std::string::npos; }, timeout);
}

void Terminal::Send(std::string_view keys) const {
  std::vector<std::string> words = {"send-keys", "-t", kSession};
  std::size_t at = 0;
  // Runs of blanks give no empty words: "a  b" sends a and b. After the last word `at` becomes
  // npos, from where the search finds nothing and the loop ends.
  while ((at = keys.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = keys.find(' ', at);
    words.emplace_back(keys.substr(at, end - at));
    at = end;
  }
  Tmux(words);
}

void Terminal::Type(std::string_view text) const { Tmux({"send-keys", "-t", kSession, "-l", std::string(text)}); }

void Terminal::SendBytes(std::string_view bytes) const {
  std::vector<std::string> words = {"send-keys", "-t", kSession, "-H"};
  for (char c : bytes) {
    char hex[3];
    // Two digits and the NUL fill the three characters. Without the cast a negative char would be
    // widened with its sign: E9 would print as ffffffe9 and be cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    words.emplace_back(hex);
  }
  Tmux(words);
}

void Terminal::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

bool Terminal::ended() const { return fs::exists(Noted("after")); }

bool Terminal::WaitForEnd(std::chrono::milliseconds timeout) const {
  const bool end = WaitUntil([&] { return ended(); }, timeout);
  // The last output may still be on its way through the pane.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return end;
}

int Terminal::ExitCode() const {
  const std::string rc = ReadHost(Noted("rc"));
  // ReadHost gives an empty text for a missing file, which is how a program that still runs comes
  // out as -1.
  return rc.empty() ? -1 : std::atoi(rc.c_str());
}

int Terminal::Pid() const { return std::atoi(ReadHost(Noted("pid")).c_str()); }

std::string Terminal::CursorAndScreen() const {
  std::string flags = Tmux({"display", "-p", "-t", kSession, "#{cursor_flag} #{alternate_on}"});
  while (!flags.empty() && flags.back() == '\n') flags.pop_back();
  return flags;
}

::testing::AssertionResult Terminal::LeftAsFound() const {
  // The end comes first: until then there is no "after" file to compare with, and the modes would
  // be those of a running program.
  if (!ended()) return ::testing::AssertionFailure() << "the program has not ended";
  const std::string before = ReadHost(Noted("before"));
  const std::string after = ReadHost(Noted("after"));
  if (before != after)
    return ::testing::AssertionFailure() << "the terminal's settings changed from " << before << " to " << after;
  const std::string modes = CursorAndScreen();
  if (modes != "1 0")
    return ::testing::AssertionFailure() << "cursor and alternate-screen flags \"" << modes
                                         << "\", not \"1 0\" (the cursor shown, the normal screen)";
  return ::testing::AssertionSuccess();
}

}  // namespace platform::testing
