#include "nodedef/pcboard_dat.h"

#include "nodedef/split_path.h"

namespace handover {

namespace {

enum class Source {
  kFixed,        // `text`
  kText,         // item a as stored
  kJoin,         // item a + `text` + item b (b 0: nothing behind the text)
  kNumber,       // item a's decimal text
  kNotZero,      // `yes` when item a is not 0, else `no`
  kGreater,      // `yes` when item a > item b, else `no`
  kGreaterThan,  // `yes` when item a > the value b, else `no`
  kNotEmpty,     // `yes` when item a is not empty, else `no`
  kContains,     // `yes` when item a contains `text`, else `no`
  kEquals,       // `yes` when item a is exactly `text`, else `no`
  kDirectory,    // the directory part of item a by SplitPath, flag 0
  kLine30,       // item 35 when it names a file, else empty
  kLine45,       // item 226
  kSixtieths,    // item a divided by 60 toward zero, with a blank in the sign place when not negative
  kNode,         // the node text of the command tail
  kDoorBatch,    // item a + "V" + the door name of item b + ".BAT"
  kDoorName,     // item a up to its first "."
  kLessOne,      // item a minus 1
};

struct Row {
  int first;
  int last;
  Source source;
  int a = 0;
  int b = 0;
  std::string_view text = {};
  std::string_view yes = {};
  std::string_view no = {};
};

using nodedef::ItemType;
using nodedef::PlanType;

constexpr Row Fixed(int first, int last, std::string_view text) {
  return {first, last, Source::kFixed, 0, 0, text};
}
constexpr Row Fixed(int line, std::string_view text) { return Fixed(line, line, text); }
constexpr Row Text(int line, int item) { return {line, line, Source::kText, item}; }
constexpr Row Number(int line, int item) { return {line, line, Source::kNumber, item}; }
constexpr Row Of(int line, Source source, int a, int b = 0, std::string_view text = {}) {
  return {line, line, source, a, b, text};
}
constexpr Row When(int line, Source test, int a, int b, std::string_view text,
                   std::string_view yes, std::string_view no) {
  return {line, line, test, a, b, text, yes, no};
}
// Most flag lines say "0" when the test holds and "-1" (true) when it does not.
constexpr Row ZeroWhen(int line, Source test, int a, int b = 0, std::string_view text = {}) {
  return When(line, test, a, b, text, "0", "-1");
}

constexpr Row kRows[] = {
    Fixed(1, "*** PCBored Version 14.0 bogus data file ***"),
    Of(2, Source::kJoin, 5, 6, " "),
    Fixed(3, ""),
    Fixed(4, "-1"),
    ZeroWhen(5, Source::kNotZero, 291),
    Number(6, 76),
    Number(7, 71),
    Number(8, 71),
    Number(9, 238),
    Number(10, 77),
    Number(11, 80),
    Number(12, 71),
    Number(13, 78),
    Number(14, 71),
    Number(15, 71),
    Number(16, 80),
    Number(17, 71),
    Number(18, 82),
    Number(19, 82),
    Number(20, 71),
    Number(21, 71),
    Number(22, 77),
    Number(23, 71),
    Text(24, 153),
    Text(25, 153),
    Text(26, 171),
    Of(27, Source::kDirectory, 38),
    Text(28, 265),
    Text(29, 37),
    Of(30, Source::kLine30, 35),
    Text(31, 265),
    Text(32, 84),
    Text(33, 72),
    Fixed(34, "UPSEC"),
    Fixed(35, "TCAN"),
    Text(36, 38),
    Text(37, 39),
    Fixed(38, "CLOSED"),
    Text(39, 306),
    Of(40, Source::kJoin, 153, 154, "RGXPIRD."),
    Fixed(41, "USERNET.DAT"),
    Text(42, 25),
    Fixed(43, ""),
    Fixed(44, "NEWREG"),
    Of(45, Source::kLine45, 226),
    Fixed(46, "DOWNLOAD.TXT"),
    Text(47, 280),
    Fixed(48, "ANSWER0"),
    Fixed(49, "PCBML.DAT"),
    Fixed(50, "GTOPIC"),
    Number(51, 308),
    Of(52, Source::kJoin, 41, 0, ":"),
    Text(53, 141),
    ZeroWhen(54, Source::kNotZero, 239),
    Text(55, 43),
    Text(56, 264),
    ZeroWhen(57, Source::kEquals, 44, 0, "YES"),
    Fixed(58, 59, "0"),
    ZeroWhen(60, Source::kNotEmpty, 261),
    ZeroWhen(61, Source::kContains, 264, 0, "H1"),
    ZeroWhen(62, Source::kGreaterThan, 64, 0),
    ZeroWhen(63, Source::kNotZero, 7),
    Fixed(64, "0"),
    When(65, Source::kGreaterThan, 257, 300, {}, "-1", "0"),
    When(66, Source::kGreaterThan, 257, 300, {}, "00:00", "00:01"),
    When(67, Source::kGreaterThan, 257, 300, {}, "00:01", "23:59"),
    ZeroWhen(68, Source::kGreater, 102, 69),
    Fixed(69, "0"),
    Fixed(70, 71, "-1"),
    ZeroWhen(72, Source::kGreater, 276, 69),
    Fixed(73, 74, "-1"),
    Fixed(75, 76, "0"),
    When(77, Source::kNotZero, 291, 0, {}, "-1", "0"),
    ZeroWhen(78, Source::kNotZero, 65),
    Fixed(79, 80, "-1"),
    ZeroWhen(81, Source::kNotZero, 193),
    Fixed(82, "-1"),
    ZeroWhen(83, Source::kNotZero, 222),
    Fixed(84, 88, "-1"),
    Of(89, Source::kSixtieths, 109),
    ZeroWhen(90, Source::kGreaterThan, 64, 0),
    Of(91, Source::kNode, 0),
    Fixed(92, "20"),
    Fixed(93, "99"),
    Text(94, 137),
    Of(95, Source::kDoorBatch, 265, 221),
    Of(96, Source::kDoorName, 221),
    Fixed(97, 106, ""),
    Fixed(107, "X"),
    Fixed(108, "1"),
    Number(109, 30),
    Fixed(110, "37"),
    Fixed(111, "1"),
    Fixed(112, "0"),
    Fixed(113, "00:00"),
    Fixed(114, "1"),
    Fixed(115, 116, "-1"),
    Fixed(117, "4"),
    Fixed(118, "0"),
    Fixed(119, "1"),
    Fixed(120, "0"),
    {121, 150, Source::kLessOne, 69},
};

constexpr bool IsTextItem(int k) { return k >= 1 && k <= nodedef::kPlanItems && PlanType(k) == ItemType::kText; }
constexpr bool IsIntegerItem(int k) {
  return k >= 1 && k <= nodedef::kPlanItems && PlanType(k) == ItemType::kInteger;
}

// Every row reads its items as the read plan types them.
constexpr bool ItemsTyped(const Row& row) {
  switch (row.source) {
    case Source::kFixed:
    case Source::kNode:
      return true;
    case Source::kText:
    case Source::kNotEmpty:
    case Source::kContains:
    case Source::kEquals:
    case Source::kDirectory:
    case Source::kLine30:
    case Source::kLine45:
    case Source::kDoorName:
      return IsTextItem(row.a);
    case Source::kJoin:
      return IsTextItem(row.a) && (row.b == 0 || IsTextItem(row.b));
    case Source::kDoorBatch:
      return IsTextItem(row.a) && IsTextItem(row.b);
    case Source::kNumber:
    case Source::kNotZero:
    case Source::kGreaterThan:
    case Source::kSixtieths:
    case Source::kLessOne:
      return IsIntegerItem(row.a);
    case Source::kGreater:
      return IsIntegerItem(row.a) && IsIntegerItem(row.b);
  }
  return false;
}

constexpr bool RowsCoverTheFile() {
  int next = 1;
  for (const Row& row : kRows) {
    if (row.first != next || row.last < row.first || !ItemsTyped(row)) return false;
    next = row.last + 1;
  }
  return next == kPcboardLines + 1;
}
static_assert(RowsCoverTheFile(), "the rows give lines 1-150 in order, items typed as read");

std::string Flag(bool test, const Row& row) { return std::string(test ? row.yes : row.no); }

std::string DoorName(const std::string& item) { return item.substr(0, item.find('.')); }

std::string LineOf(const Row& row, const nodedef::DefinitionItems& items, std::string_view node) {
  switch (row.source) {
    case Source::kFixed:
      return std::string(row.text);
    case Source::kText:
      return items.text(row.a);
    case Source::kJoin:
      return items.text(row.a) + std::string(row.text) + (row.b ? items.text(row.b) : std::string());
    case Source::kNumber:
      return std::to_string(items.integer(row.a));
    case Source::kNotZero:
      return Flag(items.integer(row.a) != 0, row);
    case Source::kGreater:
      return Flag(items.integer(row.a) > items.integer(row.b), row);
    case Source::kGreaterThan:
      return Flag(items.integer(row.a) > row.b, row);
    case Source::kNotEmpty:
      return Flag(!items.text(row.a).empty(), row);
    case Source::kContains:
      return Flag(items.text(row.a).find(row.text) != std::string::npos, row);
    case Source::kEquals:
      return Flag(items.text(row.a) == row.text, row);
    case Source::kDirectory:
      return SplitPath(items.text(row.a), 0).directory;
    case Source::kLine30:
      return items.line30;
    case Source::kLine45:
      return items.line45;
    case Source::kSixtieths: {
      const int hours = items.integer(row.a) / 60;
      return (hours < 0 ? "" : " ") + std::to_string(hours);
    }
    case Source::kNode:
      return std::string(node);
    case Source::kDoorBatch:
      return items.text(row.a) + "V" + DoorName(items.text(row.b)) + ".BAT";
    case Source::kDoorName:
      return DoorName(items.text(row.a));
    case Source::kLessOne:
      return std::to_string(int{items.integer(row.a)} - 1);
  }
  return {};
}

}  // namespace

std::vector<std::string> PcboardDatLines(const nodedef::DefinitionItems& items, std::string_view node) {
  std::vector<std::string> lines;
  lines.reserve(kPcboardLines);
  for (const Row& row : kRows) {
    const std::string line = LineOf(row, items, node);
    for (int n = row.first; n <= row.last; ++n) lines.push_back(line);
  }
  return lines;
}

}  // namespace handover
