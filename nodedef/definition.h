// The host's node definition file (ZORV-PC.DEF and the per-node copies): items known only by
// their position, read by the comma-and-quote item reader. HANDOVER reads the first 316 by its
// read plan, each with a fixed type; DESCCONV reads every item as text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/items.h"
#include "platform/machine.h"

namespace nodedef {

enum class ItemType : std::uint8_t { kText, kInteger, kSingle };

// One run of consecutive items of one type within a read group.
struct TypeRun {
  int group;
  int first;
  int last;
  ItemType type;
};

inline constexpr int kPlanItems = 316;
inline constexpr int kPlanGroups = 30;

namespace plan {
inline constexpr ItemType T = ItemType::kText;
inline constexpr ItemType I = ItemType::kInteger;
inline constexpr ItemType S = ItemType::kSingle;
}  // namespace plan

// HANDOVER's read plan: 30 read groups over items 1-316, in order.
inline constexpr TypeRun kReadPlan[] = {
    {1, 1, 6, plan::T},      {1, 7, 12, plan::I},     {1, 13, 13, plan::T},
    {1, 14, 18, plan::I},    {1, 19, 25, plan::T},    {1, 26, 31, plan::I},
    {1, 32, 34, plan::T},    {2, 35, 40, plan::T},    {3, 41, 41, plan::T},
    {4, 42, 42, plan::I},    {4, 43, 45, plan::T},    {4, 46, 48, plan::I},
    {5, 49, 50, plan::T},    {6, 51, 59, plan::T},    {6, 60, 64, plan::I},
    {7, 65, 65, plan::I},    {8, 66, 67, plan::I},    {8, 68, 68, plan::T},
    {9, 69, 71, plan::I},    {9, 72, 72, plan::T},    {9, 73, 73, plan::I},
    {9, 74, 74, plan::T},    {9, 75, 83, plan::I},    {9, 84, 84, plan::T},
    {9, 85, 89, plan::I},    {10, 90, 109, plan::I},  {11, 110, 133, plan::I},
    {11, 134, 134, plan::S}, {11, 135, 136, plan::I}, {11, 137, 137, plan::T},
    {11, 138, 139, plan::I}, {11, 140, 140, plan::T}, {12, 141, 141, plan::T},
    {13, 142, 142, plan::I}, {13, 143, 143, plan::T}, {13, 144, 145, plan::I},
    {13, 146, 147, plan::T}, {13, 148, 152, plan::I}, {13, 153, 159, plan::T},
    {14, 160, 167, plan::I}, {14, 168, 171, plan::T}, {14, 172, 174, plan::I},
    {14, 175, 178, plan::T}, {15, 179, 182, plan::T}, {15, 183, 184, plan::I},
    {15, 185, 185, plan::T}, {15, 186, 187, plan::I}, {15, 188, 188, plan::T},
    {15, 189, 190, plan::I}, {16, 191, 198, plan::I}, {16, 199, 202, plan::T},
    {16, 203, 203, plan::I}, {16, 204, 204, plan::T}, {16, 205, 220, plan::I},
    {16, 221, 221, plan::T}, {16, 222, 223, plan::I}, {16, 224, 229, plan::T},
    {17, 230, 231, plan::T}, {17, 232, 233, plan::I}, {17, 234, 234, plan::T},
    {17, 235, 238, plan::I}, {18, 239, 239, plan::I}, {19, 240, 240, plan::T},
    {20, 241, 243, plan::T}, {21, 244, 244, plan::I}, {21, 245, 247, plan::T},
    {22, 248, 250, plan::I}, {23, 251, 255, plan::I}, {23, 256, 256, plan::T},
    {23, 257, 260, plan::I}, {24, 261, 264, plan::T}, {25, 265, 265, plan::T},
    {25, 266, 267, plan::I}, {26, 268, 273, plan::I}, {27, 274, 276, plan::I},
    {27, 277, 286, plan::T}, {27, 287, 295, plan::I}, {27, 296, 296, plan::T},
    {28, 297, 306, plan::T}, {29, 307, 307, plan::I}, {30, 308, 313, plan::I},
    {30, 314, 316, plan::T},
};

// The type the read plan gives item k (1-316).
constexpr ItemType PlanType(int k) {
  for (const TypeRun& run : kReadPlan)
    if (k >= run.first && k <= run.last) return run.type;
  throw "item outside the read plan";
}

// The items of one definition file as HANDOVER reads them, by position 1-316, with the two
// texts its group steps derive.
struct DefinitionItems {
  std::array<std::string, kPlanItems + 1> texts;
  std::array<std::int16_t, kPlanItems + 1> integers{};
  std::array<double, kPlanItems + 1> singles{};
  // Item 35 when SplitPath finds a file name in it (a program to run), else empty.
  std::string line30;
  // Item 226, taken over once group 16 is read.
  std::string line45;

  const std::string& text(int k) const { return texts[static_cast<std::size_t>(k)]; }
  std::string& text(int k) { return texts[static_cast<std::size_t>(k)]; }
  std::int16_t integer(int k) const { return integers[static_cast<std::size_t>(k)]; }
};

// Definition files are read with the item reader's own rules.
inline constexpr platform::ItemOptions kDefinitionItemOptions{};

// The 316 items of a definition file's bytes by the read plan, with the group steps. `name`
// names the file in failures: fewer than 316 items, or a numeric item that is not a number of
// its type (an integer is a sign and digits within -32768..32767) throw std::runtime_error
// naming the item's position.
DefinitionItems ParseDefinitionItems(std::string_view bytes, std::string_view name);

// Shows "Reading <name>...", reads the file and parses it; a file that cannot be read throws
// DosFailure.
DefinitionItems ReadDefinitionItems(platform::Machine& machine, std::string_view name);

}  // namespace nodedef
