// The FILE_ID member reader: an archive's description member, as the extractor leaves it,
// made into an entry's description and its extended lines (filtered, joined and wrapped) at the
// list widths LISTWARD meets: the standard ones, a narrow and a wide description.
#include "fuzz/fuzz_support.h"
#include "listward/list_describe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zorv_fuzz::Guarded([&] {
    for (int description : {46, 0, 1, 20, 60, 200}) {
      const fms::Widths widths = fms::Widths::Standard().WithDescription(description);
      (void)listward::ReadMemberText(zorv_fuzz::Bytes(data, size), widths);
    }
  });
}
