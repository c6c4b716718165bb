#include "listward/listward.h"
#include "platform/machine.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, "LISTWARD", &listward::run, 255); }
