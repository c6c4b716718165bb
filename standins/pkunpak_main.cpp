// PKUNPAK, a host program: its names are DOS paths on the drives of ZORV_DRIVES, as the programs
// that start it see them.
#include "standins/extract.h"

int main(int argc, char** argv) { return standins::extract::Main(standins::extract::kPkunpak, argc, argv); }
