#include "tally/work_file.h"

#include <algorithm>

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

void WorkFile::Clear() {
  records_.clear();
  first_.clear();
}

void WorkFile::Append(const WorkRecord& record) {
  records_.push_back(record);
  first_.emplace(std::string(record.name()), static_cast<std::uint32_t>(records_.size() - 1));
}

const WorkRecord* WorkFile::Find(std::string_view name_field) const {
  const auto it = first_.find(NameKey(name_field));
  return it == first_.end() ? nullptr : &records_[it->second];
}

}  // namespace tally
