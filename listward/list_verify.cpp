#include "listward/list_verify.h"

#include "listward/run.h"

namespace listward {

// List verification and list backups are not written yet; the lists are left alone.
void VerifyFirstList(RunState&) {}
void BackUpList(RunState&, std::size_t) {}

}  // namespace listward
