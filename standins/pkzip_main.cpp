// PKZIP, a host program: its names are DOS paths on the drives of ZORV_DRIVES, as the programs
// that start it see them.
#include <exception>
#include <string>
#include <vector>

#include "platform/dos/process_dos.h"
#include "standins/host_tools.h"
#include "standins/pkzip.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return standins::pkzip::Run(args, *platform::dos::ProcessDos(platform::Environment::FromProcess()));
  } catch (const std::exception& failure) {
    standins::host::Say(std::string("PKZIP: ") + failure.what());
    return standins::pkzip::kNotWritten;
  }
}
