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
  std::string key(name.substr(0, WorkRecord::kNameWidth));
  key.resize(WorkRecord::kNameWidth, ' ');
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

}  // namespace

void WorkFile::Clear() {
  records_.clear();
  slots_.clear();
}

std::size_t WorkFile::Slot(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = NameHash(name) & mask;; at = (at + 1) & mask)
    if (slots_[at] == 0 || records_[slots_[at] - 1].name() == name) return at;
}

void WorkFile::Grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(old.size() * 2, 64), 0);
  for (std::uint32_t index : old)
    if (index != 0) slots_[Slot(records_[index - 1].name())] = index;
}

void WorkFile::Append(const WorkRecord& record) {
  records_.push_back(record);
  if (2 * records_.size() > slots_.size()) Grow();
  std::uint32_t& slot = slots_[Slot(record.name())];
  if (slot == 0) slot = static_cast<std::uint32_t>(records_.size());
}

const WorkRecord* WorkFile::Find(std::string_view name_field) const {
  if (slots_.empty()) return nullptr;
  std::array<char, WorkRecord::kNameWidth> key;
  const std::size_t n = std::min(name_field.size(), key.size());
  std::copy_n(name_field.data(), n, key.data());
  std::fill(key.data() + n, key.data() + key.size(), ' ');
  const std::uint32_t index = slots_[Slot(std::string_view(key.data(), key.size()))];
  return index == 0 ? nullptr : &records_[index - 1];
}

}  // namespace tally
