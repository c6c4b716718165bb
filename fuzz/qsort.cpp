// The QSORT stand-in: its command-line keys and the sort of a file's records, run as the
// program runs on the board's file. The sort's order must be the order of the records compared
// field by field, stable: the order a plain stable sort by Compare gives.
//
// Input: the key words (blank-separated, each "/..." a key) on the first line, then the file.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "standins/qsort.h"

namespace {

namespace qs = standins::qsort;

// The text sorted by the field-by-field comparison itself, records that compare equal kept in
// their order.
std::string ByCompare(std::string_view text, std::span<const qs::SortKey> keys) {
  qs::Records records = qs::SplitRecords(text);
  std::stable_sort(records.lines.begin(), records.lines.end(), [&](std::string_view a, std::string_view b) {
    return qs::Compare(qs::Content(a), qs::Content(b), keys) < 0;
  });
  std::string sorted;
  for (std::string_view line : records.lines) sorted += line;
  sorted += records.tail;
  return sorted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& board = zorv_fuzz::FreshBoard();
  const std::string_view bytes = zorv_fuzz::Bytes(data, size);
  const std::size_t end = std::min(bytes.find('\n'), bytes.size());
  std::vector<std::string> args = zorv_fuzz::Words(bytes.substr(0, end));
  const std::string_view text = bytes.substr(std::min(end + 1, bytes.size()));
  std::vector<qs::SortKey> keys;
  for (const std::string& word : args)
    if (qs::SortKey key; qs::ParseKey(word, key)) keys.push_back(key);
  args.insert(args.begin(), "C:\\ZORV\\SORT.WRK");
  board.Write("C:\\ZORV\\SORT.WRK", text);
  return zorv_fuzz::Guarded([&] {
    if (qs::Sort(text, keys) != ByCompare(text, keys))
      zorv_fuzz::Crash("the sort by the keys' string", "orders records otherwise than Compare");
    std::string error;
    qs::Run(args, board.dos(), error);
  });
}
