#include "platform/machine.h"
#include "venddesc/venddesc.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, "VENDDESC", &venddesc::run, 1); }
