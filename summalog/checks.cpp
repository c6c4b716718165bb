/*
 * Answers whether a file can be found and where on the path a program lies. FindInPath builds one
 * path string, cuts it at the semicolons, completes each entry to a directory and asks Exists
 * about the entry plus the program name; the first hit wins.
 */
#include "summalog/checks.h"

#include "dirscreen/search.h"
#include "summalog/config.h"

namespace summalog {

bool Exists(platform::dos::Dos& dos, std::string_view name) {
  std::string text = dirscreen::NewSearchText();
  int error = 0;
  return dirscreen::FindFirstEntry(dos, text, name, 0, error) == 0;
}

void CheckExists(platform::Machine& machine, std::string_view name, bool& all_found) {
  if (Exists(machine.dos(), name)) return;
  machine.console().PrintLine(" Can't find " + std::string(name));
  machine.console().Beep();
  all_found = false;
}

std::string CurrentDirectory(platform::dos::Dos& dos) {
  std::string dir;
  dos.CurrentDirectory(0, dir);
  // The drive number counts from 0 for A, and the directory is appended behind the root's
  // backslash.
  return std::string(1, static_cast<char>('A' + dos.CurrentDrive())) + ":\\" + dir;
}

std::string FindInPath(platform::Machine& machine, std::string& program) {
  program = TrimUpper(program);
  if (program.find_first_of("\\:/") != std::string::npos) return "BadFileName";

  std::string path;
  if (std::optional<std::string> written = machine.env().Get("ZORV_PATH")) {
    path = *written;
  } else {
    for (const std::string& entry : machine.exec().DosPath()) {
      if (!path.empty()) path += ';';
      path += entry;
    }
  }
  // Upper-casing comes before the "NO PATH" test, so "no path set" is recognised as well.
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (path.compare(0, 7, "NO PATH") == 0) return "NO PATH";
  // The loop takes only entries closed by a semicolon. "C:\DOS" becomes "C:\DOS; " and gives one
  // entry; the blank behind the last semicolon is never searched. An empty path becomes "; ",
  // whose empty entry turns into "\".
  path += !path.empty() && path.back() == ';' ? " " : "; ";

  const std::string current = CurrentDirectory(machine.dos());
  std::size_t start = 0;
  for (std::size_t end; (end = path.find(';', start)) != std::string::npos; start = end + 1) {
    std::string entry = path.substr(start, end - start);
    if (entry.empty() || entry.back() != '\\') entry += '\\';
    const bool rooted = entry.front() == '\\' || (entry.size() >= 2 && entry[1] == ':');
    // "TOOLS\" becomes "C:\BBS\TOOLS\" below C:\BBS, but "D:\TOOLS\" at a root, where the
    // backslash is already there.
    if (!rooted) entry = current + (current.back() == '\\' ? "" : "\\") + entry;
    if (Exists(machine.dos(), entry + program)) return entry + program;
  }
  return "BadFileName";
}

}  // namespace summalog
