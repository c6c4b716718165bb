#include "tally/work_file.h"

#include <algorithm>
#include <cstring>

namespace tally {

namespace {

void PutField(char* at, std::string_view item, std::size_t width) {
  const std::size_t n = std::min(item.size(), width);
  std::copy_n(item.data(), n, at);
  std::fill(at + n, at + width, ' ');
}

}  // namespace

WorkRecord WorkRecord::From(std::string_view name_item, std::string_view count_item) {
  WorkRecord record;
  PutField(record.bytes.data(), name_item, kNameWidth);
  PutField(record.bytes.data() + kNameWidth, count_item, kCountWidth);
  record.bytes[18] = '\r';
  record.bytes[19] = '\n';
  return record;
}

std::string DollarName(std::string_view name) {
  std::string spec(name);
  for (char& c : spec)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  while (!spec.empty() && spec.back() == '\\') spec.pop_back();
  std::size_t name_start = 0;
  if (const std::size_t slash = spec.rfind('\\'); slash != std::string::npos) {
    name_start = slash + 1;
  } else if (spec.size() >= 2 && spec[1] == ':') {
    name_start = 2;
  }
  // The base name comes from the file's own name: a dotted directory lends it no dot.
  std::string_view file = std::string_view(spec).substr(name_start);
  file = file.substr(0, file.find('.'));
  return spec.substr(0, name_start) + std::string(file) + ".$$$";
}

std::string NameKey(std::string_view name) {
  std::string key(WorkRecord::kNameWidth, ' ');
  PutField(key.data(), name, key.size());
  return key;
}

namespace {

std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A name's 13 bytes taken eight at a time, mixed so that names that differ in one digit land
// far apart.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, std::min<std::size_t>(8, name.size() - at));
    hash = Mix(hash ^ word);
  }
  return hash;
}

constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ULL;

// A name field as the table keys it: 13 characters, blank-padded or cut.
std::array<char, WorkRecord::kNameWidth> Key(std::string_view name_field) {
  std::array<char, WorkRecord::kNameWidth> key;
  PutField(key.data(), name_field, key.size());
  return key;
}

std::string_view View(const std::array<char, WorkRecord::kNameWidth>& key) { return {key.data(), key.size()}; }

}  // namespace

void WorkFile::Clear() {
  records_.clear();
  slots_.clear();
  entered_ = 0;
}

std::size_t WorkFile::Slot(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = hash & kTagMask;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return at;
    if ((slot & kTagMask) == tag && records_[(slot & ~kTagMask) - 1].name() == name) return at;
  }
}

void WorkFile::Append(const WorkRecord& record) { records_.push_back(record); }

// Enters the records appended since the last search, in their order (so the first record of a
// name keeps its slot), the table sized once for all of them; each slot is asked of the memory
// a few records ahead of its use.
void WorkFile::Enter() {
  if (entered_ == records_.size()) return;
  std::size_t size = std::max<std::size_t>(slots_.size(), 64);
  while (size < 2 * records_.size()) size *= 2;
  if (size != slots_.size()) {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(size, 0);
    for (const std::uint64_t slot : old)
      if (slot != 0) {
        const std::string_view name = records_[(slot & ~kTagMask) - 1].name();
        slots_[Slot(name, NameHash(name))] = slot;
      }
  }
  const std::size_t mask = slots_.size() - 1;
  std::vector<std::uint64_t> hashes(records_.size() - entered_);
  for (std::size_t i = 0; i < hashes.size(); ++i) hashes[i] = NameHash(records_[entered_ + i].name());
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    if (i + kAhead < hashes.size()) __builtin_prefetch(&slots_[hashes[i + kAhead] & mask]);
    const std::size_t index = entered_ + i;
    std::uint64_t& slot = slots_[Slot(records_[index].name(), hashes[i])];
    if (slot == 0) slot = (hashes[i] & kTagMask) | (index + 1);
  }
  entered_ = records_.size();
}

const WorkRecord* WorkFile::Find(std::string_view name_field) {
  Enter();
  if (slots_.empty()) return nullptr;
  const auto key = Key(name_field);
  const std::string_view name = View(key);
  const std::uint64_t slot = slots_[Slot(name, NameHash(name))];
  return slot == 0 ? nullptr : &records_[(slot & ~kTagMask) - 1];
}

void WorkFile::Prefetch(std::string_view name_field, bool record) const {
  if (slots_.empty()) return;
  const auto key = Key(name_field);
  const std::uint64_t hash = NameHash(View(key));
  const std::uint64_t* slot = &slots_[hash & (slots_.size() - 1)];
  if (!record) {
    __builtin_prefetch(slot);
    return;
  }
  if ((*slot & kTagMask) == (hash & kTagMask) && *slot != 0) __builtin_prefetch(&records_[(*slot & ~kTagMask) - 1]);
}

}  // namespace tally
