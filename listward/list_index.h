// The list index file (.IDX) beside a rebuilt list: one 20-byte record for each file entry
// line, its name (columns 1-12) and the number of the line it stands on (every line counted
// from 1, header and extended lines included) as six digits, CR LF; sorted by the sort program
// with the ALPHASORT options, so that the host finds a file's line without reading the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace listward {

struct RunState;

inline constexpr std::size_t kIndexNameWidth = 12;
inline constexpr std::size_t kIndexRecordLength = 20;

// The index file of a list: its directory and base name with ".IDX".
std::string ListIndexName(std::string list);

// The record of the entry `line` standing on line `line_number`.
std::string ListIndexRecord(std::string_view line, std::uint32_t line_number);
// The same added to `out`.
void AppendListIndexRecord(std::string& out, std::string_view line, std::uint32_t line_number);

// Phase 11 for list k (from 0), after the list is written; does nothing unless FMSINDEX is set.
// The index is written whole beside its old self and renamed over it, then sorted.
void WriteListIndex(RunState& run, std::size_t k);

}  // namespace listward
