// The interpreter's command-line words: a line cut into the program, its arguments and its
// redirections, as LISTWARD's and VENDDESC's commands are cut before a program starts, then the
// program looked for on the DOS PATH of the board (.COM, .EXE, then .BAT, or the name as given)
// and the environment a child would get. Nothing is started.
//
// Input: the command line, then (after a line end) the DOS PATH; "C:\BIN;C:\ZORV" without one.
#include "fuzz/fuzz_support.h"
#include "platform/exec/interpreter.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::string_view bytes = zorv_fuzz::Bytes(data, size);
  const std::size_t end = std::min(bytes.find('\n'), bytes.size());
  const std::string_view line = bytes.substr(0, end);
  board.Write("C:\\BIN\\QSORT.EXE", "MZ");
  board.Write("C:\\BIN\\TOOL.COM", "");
  board.Write("C:\\ZORV\\TOOL.EXE", "MZ");
  board.Write("C:\\ZORV\\START.BAT", "@ECHO OFF\r\n");
  board.env().Set("ZORV_PATH", end < bytes.size() ? std::string(bytes.substr(end + 1)) : "C:\\BIN;C:\\ZORV");
  return zorv_fuzz::Guarded([&] {
    platform::exec::Command command;
    std::string message;
    if (platform::exec::ParseCommandLine(line, command, message) != 0 || command.words.empty()) return;
    auto& exec = board.machine().exec();
    (void)exec.DosPath();
    (void)exec.FindProgram(command.words.front());
    (void)exec.ChildEnvironment();
  });
}
