// The interpreter's command-line words: a line cut into the program, its arguments and its
// redirections, as LISTWARD's and VENDDESC's commands are cut before a program starts.
#include "fuzz/fuzz_support.h"
#include "platform/exec/interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    platform::exec::Command command;
    std::string message;
    (void)platform::exec::ParseCommandLine(zorv_fuzz::Bytes(data, size), command, message);
  });
}
