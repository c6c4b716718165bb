/*
 * Loads fixed-length work records into one byte buffer and answers name lookups by binary search.
 * Load checks the name order, builds a permutation only if it is broken, then fills a prefix table
 * in that order. Find and GiveToList both go through Range, which works in positions, so At must
 * turn each position into a record number. List number changes stay in memory until Save.
 */
#include "listward/list_search.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "listward/list_work.h"
#include "listward/run_state.h"
#include "platform/dos/file.h"
#include "platform/machine.h"

namespace listward {

namespace dos = platform::dos;

namespace {

constexpr std::size_t kPrefixWidth = 8;

// Packs the first byte highest, so comparing the numbers orders names as comparing their unsigned
// bytes does. Missing bytes count as zero: in ASCII "AB" gives 0x4142000000000000.
std::uint64_t Prefix(std::string_view name) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kPrefixWidth; ++i)
    value = value << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return value;
}

}  // namespace

IndexImage IndexImage::Load(RunState& run) {
  IndexImage image;
  image.layout_ = FfsLayout::Of(run.settings);
  image.length_ = image.layout_.work_record_length();
  image.path_ = run.work_file;
  const dos::Error error = dos::ReadWholeFile(run.dos, run.work_file, image.bytes_);
  if (error == dos::kFileNotFound) image.bytes_.clear();
  else if (error != 0) throw dos::DosFailure("Reading the FFS index work file", run.work_file, error);
  // A short last record (a damaged file) is read no further than its whole records.
  image.count_ = static_cast<std::uint32_t>(image.bytes_.size() / image.length_);

  // Equal neighbours count as sorted. When the order holds, order_ stays empty and At returns the
  // position itself.
  bool sorted = true;
  for (std::uint32_t i = 1; i < image.count_ && sorted; ++i) sorted = image.Name(i - 1) <= image.Name(i);
  if (!sorted) {
    image.order_.resize(image.count_);
    std::iota(image.order_.begin(), image.order_.end(), 0u);
    // Stability keeps equal names in file order, so the first position of a run is the lowest
    // record number.
    std::stable_sort(image.order_.begin(), image.order_.end(),
                     [&image](std::uint32_t a, std::uint32_t b) { return image.Name(a) < image.Name(b); });
  }
  // Must follow the sort, because At reads order_.
  image.prefixes_.resize(image.count_);
  for (std::uint32_t p = 0; p < image.count_; ++p) image.prefixes_[p] = Prefix(image.Name(image.At(p)));
  return image;
}

// The view points into bytes_ and lasts only as long as that buffer.
std::string_view IndexImage::Record(std::uint32_t i) const {
  return std::string_view(bytes_).substr(static_cast<std::size_t>(i) * length_, length_);
}

std::string_view IndexImage::Name(std::uint32_t i) const { return Record(i).substr(0, kFfsNameWidth); }

std::string IndexImage::Key(std::string_view name) const { return NameField(name); }

std::pair<std::uint32_t, std::uint32_t> IndexImage::Range(std::string_view key) const {
  // Names and key are 12 characters: equal prefixes leave the last four to tell them apart.
  const std::uint64_t want = Prefix(key);
  const auto below = [&](std::uint32_t position) {
    const std::uint64_t have = prefixes_[position];
    if (have != want) return have < want;
    return Name(At(position)).substr(kPrefixWidth) < key.substr(kPrefixWidth);
  };
  std::uint32_t lo = 0, hi = count_;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (below(mid)) lo = mid + 1;
    else hi = mid;
  }
  // An absent name leaves end at lo, giving an empty range at its insertion point.
  std::uint32_t end = lo;
  while (end < count_ && Name(At(end)) == key) ++end;
  return {lo, end};
}

std::uint32_t IndexImage::ListNumber(std::uint32_t i) const {
  return DigitsValue(Record(i).substr(layout_.work_list_number_offset(), kFfsListNumberWidth));
}

std::optional<std::uint32_t> IndexImage::Find(std::string_view name) const {
  const auto [first, last] = Range(Key(name));
  if (first == last) return std::nullopt;
  return At(first);
}

// Names are untouched, so order_ and prefixes_ stay valid. A negative k is written as zero.
std::uint32_t IndexImage::GiveToList(std::string_view name, int k) {
  const auto [first, last] = Range(Key(name));
  const std::string number = ZeroPadded(static_cast<std::uint32_t>(std::max(k, 0)), kFfsListNumberWidth)
                                 .substr(0, kFfsListNumberWidth);
  for (std::uint32_t p = first; p < last; ++p) {
    const std::size_t at = static_cast<std::size_t>(At(p)) * length_ + layout_.work_list_number_offset();
    bytes_.replace(at, kFfsListNumberWidth, number);
  }
  return last - first;
}

const IndexImage& RebuildIndex(RunState& run) {
  if (!run.lists.index) run.lists.index = std::make_shared<const IndexImage>(IndexImage::Load(run));
  return *run.lists.index;
}

// Records go back in file order, not name order.
void IndexImage::Save(RunState& run) const {
  dos::File file = dos::File::Open(run.dos, path_, dos::kOpenReadWrite);
  file.Seek(0);
  file.Write(std::string_view(bytes_).substr(0, static_cast<std::size_t>(count_) * length_));
  file.Close();
}

}  // namespace listward
