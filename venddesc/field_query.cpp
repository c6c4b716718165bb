/*
 * Turns a short field code into the text of that field of a product record. ResolveFieldCode finds
 * the code's row in a table built at compile time and works out the block and the place it names;
 * GetField with a code hands that place to Begin, which formats the first or only line. GetField
 * without a code gives the further lines, going by the place, width, lines left and wrapper that
 * Begin set up. So a call with a code must come first, and the same record must be passed,
 * unchanged, until the lines run out.
 */
#include "venddesc/field_query.h"

#include <algorithm>

namespace venddesc {

namespace {

// The codes of each value type, in the order their sub-indexes count.
struct FieldGroup {
  std::uint8_t type;
  std::string_view patterns;
};
// A pattern's sub-index is its position in its string, so one put in the middle renumbers those
// behind it. Exactly one blank parts two patterns, also where a string runs on over several source
// lines: without the blank at a line's end two codes would merge into one.
constexpr FieldGroup kGroups[] = {
    {0, "aa oa sa"},
    {1, "i?bad i?bap i?bbs i?bbr i?bbu i?bcc i?bcm i?bcn i?bcu i?bcr i?bcx i?bdi i?ben i?bfg i?bfu "
        "i?bgu i?bhi i?bla i?bls i?bne i?bpp i?bpm i?bqr i?brl i?bre i?brd i?bsd i?bso i?bsu i?btl "
        "i?btu i?bun i?buf i?bvs i?bwa"},
    {3, "gmaa gmas gmc gmci gmct gmd gmdp gmdt gmf gmhs gmi gmit gmp gms gmsp gmst gmu oxa oxbh "
        "oxbo oxbr oxbs oxch oxco oxcs oxd oxe oxmi oxms oxoh oxon oxph oxpo oxpr oxps oxto oxts"},
    {4, "ama amb amd ame amp ams imd ime iml imn imp imq imr ims imt oca occ ocd oce ocm ocv"},
    {5, "pc?"},
    {6, "hd pt"},
    {7, "pd"},
    {8, "d?ma d?maa d?mac d?mad d?mah d?man d?maq d?mar d?mau d?mdc d?mdp d?mh d?mna d?mnb d?mnc "
        "d?mnd d?mng d?mnk d?mnm d?mno d?mnp d?mpq d?mnr d?mnu d?mny d?mp d?mpd d?mr d?msq d?msr "
        "d?mst d?mv"},
    {9, "d?dd d?dt"},
    {10, "d?a"},
    {11, "gt"},
    {12, "d?dc d?dk d?dp d?dy"},
    {13, "ae? oe? se?"},
    {14, "ht ppn"},
    {15, "hv"},
    {16, "p?c"},
    {17, "pfaf pfag pfal pfcf pfcl pfcm pfdc pfdf pfdh pfid pfij pfik pfim pfma pfmf pfmh pfne "
         "pfoc pfog pfop pfos pfpd pfpe pfpf pfpi pfpl pfpo pfpp pfps pfpt pfpy pfre pfrh pfrm "
         "pfro pfrx pfsa pfsb pfsc pfsm pfsy pfv8 pfva pfvb pfvc pfve pfvh pfvm pfvn pfvo pfvs "
         "pfvt pfvv pfvw pfvx"},
    {18, "p?o"},
    {19, "p?dm p?df p?re p?rm p?rs p?rx p?s"},
    {20, "irm irx isa isc ise isf isn isp iss"},
    {21, "i?p"},
    {22, "py"},
    {23, "i?v"},
    {24, "ac af amx an ap aq gc gd gg gh gi gs gu ic ira irn iry ob ocx of op oxx ot pe ph pk pn "
         "pp ppc ppl ppt pr ps pv px sf sp"},
    {25, "pd1 pd2 pd3 pd4 pd5 pd6 po ss"},
    {26, "r#c r#f r#p r#r r#t"},
    {27, "r#a"},
    {28, "r#ca r#cc r#cd r#ce r#cm r#cv"},
    {29, "r#ma r#mc r#md r#mj r#mo r#mp r#ms"},
    {30, "r#sa r#sc r#se r#sf r#sn r#sp r#ss"},
    {31, "r#i1 r#i2"},
    {32, "r#xa r#xbh r#xbo r#xbr r#xbs r#xch r#xco r#xcs r#xd r#xe r#xmi r#xms r#xoh r#xon r#xph "
         "r#xpo r#xpr r#xps r#xto r#xts"},
};

constexpr bool IsWild(std::string_view pattern) {
  return pattern.find_first_of("?#*") != std::string_view::npos;
}

// Literal rows first, then wildcard rows, each in the order of the groups.
constexpr std::array<FieldCodeRow, kFieldCodeCount> BuildTable() {
  std::array<FieldCodeRow, kFieldCodeCount> table{};
  std::size_t count = 0;
  // Lookup takes the first row that matches, so the literal codes must stand first: "ppc" of type
  // 24 also matches "p?c" of type 16, whose group comes earlier. The sub-index counts in both
  // passes, so a row keeps its position in the group whichever pass writes it.
  for (bool wild : {false, true}) {
    for (const FieldGroup& group : kGroups) {
      std::string_view rest = group.patterns;
      std::uint8_t sub_index = 0;
      while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view pattern = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (IsWild(pattern) == wild) table[count++] = {pattern, group.type, sub_index};
        ++sub_index;
      }
    }
  }
  return table;
}

constexpr std::array<FieldCodeRow, kFieldCodeCount> kTable = BuildTable();
// A pattern too few leaves the last row empty and fails here; one too many writes past the array,
// which a constant expression does not allow. kFieldCodeCount must therefore change along with the
// groups.
static_assert(kTable.back().pattern.size() > 0, "the field code table holds 315 rows");
static_assert(std::all_of(kTable.begin(), kTable.end(),
                          [](const FieldCodeRow& row) { return row.pattern.size() <= 6; }));

// Second step for the codes of type 13: the first letter picks the text block, the other two pick
// the row here. The sub-index runs through all twelve rows, although "?eo" alone has type 25.
constexpr std::array<FieldCodeRow, 12> kTextBlockSubTable{{
    {"?ea", 24, 0}, {"?eb", 24, 1}, {"?ec", 24, 2}, {"?ed", 24, 3}, {"?ef", 24, 4}, {"?eg", 24, 5},
    {"?ei", 24, 6}, {"?en", 24, 7}, {"?eo", 25, 8}, {"?ep", 24, 9}, {"?er", 24, 10}, {"?eu", 24, 11},
}};

// Record blocks.
constexpr std::size_t kPlatformBlocks[2] = {3700, 3786};
constexpr std::size_t kFlagBlocks[2] = {6069, 6162};
constexpr std::size_t kSystemWords = 34;  // the system flags within a platform block
constexpr std::string_view kTextBlockLetters = "aos";
constexpr std::size_t kTextBlocks[3] = {4657, 5403, 6783};
// A letter's position is the number of its block, so the order is part of the record format: "d"
// is at 2, and its block starts at 7854 + 97 * 2 = 8048.
constexpr std::string_view kRoleLetters = "bfdcorksmtpiu";
constexpr std::size_t kRoleBlocks = 7854;
constexpr std::size_t kRoleBlockSize = 97;
constexpr std::size_t kFixedNumbers = 4259;  // pc1 to pc5
constexpr std::size_t kTextEntrySize = 31;

// Each row is a name, the number of a 4-byte word within the flags, and the bit in that word. The
// rows' order decides which name is given when several bits are set.
constexpr FlagName kProcessors[] = {
    {"Intel 8086/8088", 0, 0x1},     {"Intel 80286 (AT)", 0, 0x2},  {"Intel 80386", 0, 0x4},
    {"Intel 80486", 0, 0x8},         {"Intel Pentium", 0, 0x10},    {"Macintosh 68000", 1, 0x1},
    {"Macintosh 68020", 1, 0x2},     {"Macintosh 68030", 1, 0x4},   {"Macintosh 68040", 1, 0x8},
    {"Macintosh Power PC", 1, 0x10}, {"Apple II", 2, 0x1},          {"Apple II+", 2, 0x2},
    {"Apple IIe", 2, 0x4},           {"Apple IIe Enhanced", 2, 0x8}, {"Apple IIc", 2, 0x10},
    {"Apple IIc+", 2, 0x20},         {"Apple IIgs ROM 0", 2, 0x40}, {"Apple IIgs ROM 1", 2, 0x80},
    {"Apple IIgs ROM 3", 2, 0x100},
};

// Words 0 to 5 make up the 24 bytes that ResolveFieldCode gives as the size of a system place.
constexpr FlagName kSystems[] = {
    {"MS-DOS 1.0", 0, 0x1},      {"MS-DOS 2.0", 0, 0x2},     {"MS-DOS 2.1", 0, 0x4},
    {"MS-DOS 2.11", 0, 0x8},     {"MS-DOS 3.0", 0, 0x10},    {"MS-DOS 3.1", 0, 0x20},
    {"MS-DOS 3.2", 0, 0x40},     {"MS-DOS 3.3", 0, 0x80},    {"MS-DOS 4.0", 0, 0x100},
    {"MS-DOS 5.0", 0, 0x200},    {"MS-DOS 6.0", 0, 0x400},   {"Windows 1.0", 1, 0x1},
    {"Windows 2.0", 1, 0x2},     {"Windows 3.0", 1, 0x4},    {"Windows 3.1", 1, 0x8},
    {"Windows NT", 1, 0x100},    {"Win Workgroups", 1, 0x800}, {"Pen Windows", 1, 0x4000},
    {"OS/2 1.0", 2, 0x1},        {"OS/2 1.1", 2, 0x2},       {"OS/2 1.2", 2, 0x4},
    {"OS/2 1.3", 2, 0x8},        {"OS/2 2.0", 2, 0x10},      {"OS/2 2.1", 2, 0x20},
    {"System 6.0.5", 3, 0x1},    {"System 6.0.7", 3, 0x2},   {"System 6.0.8", 3, 0x4},
    {"System 7.0", 3, 0x8},      {"System 7.0.1", 3, 0x10},  {"System 7.1", 3, 0x20},
    {"A/UX 2.0.1", 4, 0x1},      {"A/UX 3.0", 4, 0x2},       {"DOS 3.3", 5, 0x1},
    {"ProDOS 8.1x", 5, 0x2},     {"ProDOS 8.2x", 5, 0x4},    {"GSOS 4.x", 5, 0x100},
    {"GSOS 5.x", 5, 0x200},      {"GSOS 6.0", 5, 0x400},     {"GSOS 6.01", 5, 0x800},
};

// These lists are indexed by the number the record holds, so their order must not change: support
// level 2 is "Recommended", distribution status 5 is "Shareware, freely distributable by all
// channels".
constexpr std::string_view kSupportLevels[] = {"Irrelevant", "Supported", "Recommended",
                                               "Required",   "Won't Work", "Unknown"};
constexpr std::string_view kProductKinds[] = {"Software", "Hardware", "Data File", "Text File",
                                              "Book",     "Magazine", "Catalog",   "Video"};
constexpr std::string_view kDistributionStatuses[] = {
    "\"Commercial\" product, not distributable as shareware",
    "\"Commercial\" product, intended for distribution with other products",
    "Registered version, not distributable as shareware",
    "Registered version, intended for distribution with other products",
    "Shareware, subject to distribution restrictions",
    "Shareware, freely distributable by all channels",
    "Freeware, copyrighted but freely distributable and useable",
    "Demonstration product, freely distributable by all channels",
    "Public domain, freely distributable by all channels",
    "Retired product, removal from distribution requested",
    "Test version of product, not for further distribution",
};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kUnknown = "Unknown";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The platform block (types 16, 18, 19) or the flag block (types 1, 21, 23) of a code's second
// character.
std::optional<std::size_t> NumberedBlock(std::string_view code, const std::size_t (&blocks)[2]) {
  // The "?" of a pattern lets any character through, so the digit is checked here: "p2c" gives the
  // second block, "p3c" none.
  if (code.size() < 2 || (code[1] != '1' && code[1] != '2')) return std::nullopt;
  return blocks[code[1] - '1'];
}

std::string FirstFlagName(std::span<const FlagName> table, const VendRecord& record, std::size_t at) {
  // The first row whose bit is set wins: with 0x6 in word 0 the 80286 is named, not the 80386. A
  // word that would reach past the record is passed over, and no bit at all gives "Unknown".
  for (const FlagName& row : table) {
    const std::size_t word = at + 4 * static_cast<std::size_t>(row.word);
    if (word + 4 <= kRecordSize && (record.U32(word) & row.mask) != 0) return std::string(row.name);
  }
  return std::string(kUnknown);
}

// Reads a number of 1, 2 or 4 bytes. Begin calls this for every kind of place, so other sizes,
// such as the 12 bytes of processor flags or a long text, simply give 0, as does a place past the
// record's end.
std::uint32_t ValueOf(const VendRecord& record, std::size_t offset, std::size_t size) {
  if (offset + size > kRecordSize) return 0;
  switch (size) {
    case 1:
      return record.bytes[offset];
    case 2:
      return record.U16(offset);
    case 4:
      return record.U32(offset);
    default:
      return 0;
  }
}

}  // namespace

// The spans of these getters view constant tables that last the whole run, so callers may keep
// them.
std::span<const FieldCodeRow> FieldCodeTable() { return kTable; }
std::span<const FieldCodeRow> TextBlockSubTable() { return kTextBlockSubTable; }
std::span<const FlagName> ProcessorTable() { return kProcessors; }
std::span<const FlagName> SystemTable() { return kSystems; }
std::span<const std::string_view> SupportLevels() { return kSupportLevels; }
std::span<const std::string_view> ProductKinds() { return kProductKinds; }
std::span<const std::string_view> DistributionStatuses() { return kDistributionStatuses; }
std::span<const std::string_view> MonthNames() { return kMonths; }

// "?" takes any one character, "#" a run of one or more digits, "*" whatever is left but at least
// one character; all others must be equal, case included.
bool MatchFieldCode(std::string_view pattern, std::string_view code) {
  std::size_t p = 0, c = 0;
  while (p < pattern.size()) {
    const char wild = pattern[p];
    if (wild == '*') return c < code.size();
    if (c >= code.size()) return false;
    if (wild == '?') {
      ++c;
    } else if (wild == '#') {
      // The run takes every digit there is and gives none back, so a pattern with a digit right
      // behind "#" could not match. "r#ca" on "r12ca" takes "12" and goes on at "c".
      if (!IsDigit(code[c])) return false;
      while (c < code.size() && IsDigit(code[c])) ++c;
    } else if (wild == code[c]) {
      ++c;
    } else {
      return false;
    }
    ++p;
  }
  // Characters left over in the code mean no match, which keeps "r#c" from taking "r12ca".
  return c == code.size();
}

// The row found belongs to the constant table, so the pointer stays valid; nullptr tells of an
// unknown code.
const FieldCodeRow* LookupFieldCode(std::string_view code) {
  for (const FieldCodeRow& row : kTable)
    if (MatchFieldCode(row.pattern, code)) return &row;
  return nullptr;
}

ValueKind KindOfType(int value_type) {
  switch (value_type) {
    case 0:
      return ValueKind::kText;
    case 1:
    case 3:
    case 4:
    case 8:
      return ValueKind::kFlag;
    case 14:
    case 15:
    case 19:
      return ValueKind::kNumber;
    case 5:
      return ValueKind::kFixedNumber;
    case 6:
    case 9:
      return ValueKind::kDate;
    case 7:
      return ValueKind::kDescription;
    case 10:
    case 13:
    case 23:
    case 24:
    case 25:
      return ValueKind::kWrappedText;
    case 12:
    case 20:
    case 21:
      return ValueKind::kAmount;
    case 16:
      return ValueKind::kProcessor;
    case 18:
      return ValueKind::kOperatingSystem;
    case 17:
      return ValueKind::kSupportLevel;
    case 22:
      return ValueKind::kProductKind;
    case 11:
      return ValueKind::kDistribution;
    // This takes in the chains of types 26 to 32 and the -1 that ResolveFieldCode gives for an
    // unknown text block code.
    default:
      return ValueKind::kNone;
  }
}

// A code can find its row and still get no block or place: "p3c" is of type 16, but there is no
// third platform block. Callers must check these apart from the row.
ResolvedCode ResolveFieldCode(std::string_view code) {
  ResolvedCode resolved;
  resolved.row = LookupFieldCode(code);
  if (resolved.row == nullptr) return resolved;
  resolved.type = resolved.row->type;
  FieldPlace& place = resolved.place;

  switch (resolved.type) {
    case 16:
      resolved.block = NumberedBlock(code, kPlatformBlocks);
      // The 12 bytes are the three words that the processor table's rows refer to.
      if (resolved.block) place = {ValueKind::kProcessor, *resolved.block, 12, 0, 0};
      break;
    case 18:
      // The system flags lie behind the start of the same platform block: "p1o" is at 3700 + 34 =
      // 3734.
      resolved.block = NumberedBlock(code, kPlatformBlocks);
      if (resolved.block)
        place = {ValueKind::kOperatingSystem, *resolved.block + kSystemWords, 24, 0, 0};
      break;
    case 19:
      resolved.block = NumberedBlock(code, kPlatformBlocks);
      break;
    case 1:
    case 21:
    case 23:
      resolved.block = NumberedBlock(code, kFlagBlocks);
      break;
    case 13: {
      const std::size_t letter = kTextBlockLetters.find(code[0]);
      if (letter == std::string_view::npos) break;
      // The type stays -1 unless a row below matches. "oeb" becomes type 24 in the block at 5403,
      // while "oez" matches "oe?" in the main table but has no row here, so it gets neither type
      // nor block.
      resolved.type = -1;
      for (const FieldCodeRow& sub : kTextBlockSubTable) {
        if (MatchFieldCode(sub.pattern, code)) {
          resolved.type = sub.type;
          resolved.block = kTextBlocks[letter];
          break;
        }
      }
      break;
    }
    case 8:
    case 9:
    case 10:
    case 12: {
      // "dkma" has "k" at 6, so its block starts at 7854 + 97 * 6 = 8436. A letter that is not in
      // the list leaves the block unset.
      const std::size_t role = code.size() >= 2 ? kRoleLetters.find(code[1]) : std::string_view::npos;
      if (role != std::string_view::npos) resolved.block = kRoleBlocks + kRoleBlockSize * role;
      break;
    }
    case 7:
      // Choice 0 leaves it to ChooseDescription to take the longest description that fits the line
      // limit.
      place = {ValueKind::kDescription, 0, 0, 0, 0};
      break;
    case 5:
      // "pc?" matches any third character, so the range is checked before it is used for the
      // offset: "pc3" is at 4259 + 8 = 4267.
      if (code.size() == 3 && code[2] >= '1' && code[2] <= '5')
        place = {ValueKind::kFixedNumber, kFixedNumbers + 4 * static_cast<std::size_t>(code[2] - '1'), 4,
                 0, 0};
      break;
    case 25:
      // "po" and "ss" share this type and get no place here. "pd3" names the third description
      // outright, without the choice by length that "pd" makes.
      if (code.size() == 3 && code[0] == 'p' && code[1] == 'd' && code[2] >= '1' && code[2] <= '6') {
        const VendRecord::Field field = VendRecord::kDescriptions[code[2] - '1'];
        place = {ValueKind::kWrappedText, field.offset, field.size, 0, code[2] - '0'};
      }
      break;
    default:
      // The chains of extra records (r#...) are never held by a run; every other place is the
      // record format's own.
      break;
  }
  return resolved;
}

std::string FormatUnsigned(std::uint16_t value) { return std::to_string(value); }

// Pads with zeros to 8 digits, 1234 giving "00001234"; a longer number is kept whole.
std::string FormatFixedNumber(std::uint32_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

// Works on whole numbers, so nothing is rounded: 1995 gives "19.95" and 5 gives "0.05". The
// separator takes the place of the point.
std::string FormatCents(std::uint32_t value, std::optional<char> separator) {
  std::string text = std::to_string(value / 100);
  text += separator.value_or('.');
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
  return text;
}

// The day is in the low 5 bits, the month in the next 4, the years since 1980 in the top 7: 0x1C6F
// is 15 March 1994 and gives "3/15/94" by default.
std::string FormatDosDate(std::uint16_t date, std::optional<std::string_view> pattern) {
  const int day = date & 0x1F;
  const int month = date >> 5 & 0x0F;
  const int year = 1980 + (date >> 9);
  // The first letter of each part writes the whole part and its repeats write nothing, so "mm" and
  // "m" give the same. That first letter also settles the form: "M" the month's name, "Y" the full
  // year. A capital "D" is no pattern letter and is copied.
  bool month_done = false, day_done = false, year_done = false;
  std::string text;
  for (char c : pattern.value_or("mm/dd/yy")) {
    if (c == 'M' || c == 'm') {
      if (!month_done) {
        // A month outside 1-12 has no name; its number says what the record holds.
        text += c == 'M' && month >= 1 && month <= 12 ? std::string(kMonths[month - 1])
                                                      : std::to_string(month);
      }
      month_done = true;
    } else if (c == 'd') {
      if (!day_done) text += std::to_string(day);
      day_done = true;
    } else if (c == 'Y' || c == 'y') {
      if (!year_done) {
        const int shown = c == 'Y' ? year : year % 100;
        // Only the short year is padded, 2005 giving "05"; day and month get no zero in front.
        if (c == 'y' && shown < 10) text += '0';
        text += std::to_string(shown);
      }
      year_done = true;
    } else {
      text += c;
    }
  }
  return text;
}

std::optional<std::string> FieldQuery::GetField(std::optional<std::string_view> code,
                                                const VendRecord& record, int width, int line_limit,
                                                std::optional<std::string_view> extra) {
  // Width, line limit and extra count only on this call; later calls go by what Begin kept.
  if (code) return Begin(ResolveFieldCode(*code).place, record, width, line_limit, extra);
  if (!active_) return std::nullopt;
  // The count includes the line given last, so a limit of 3 gives one line from Begin and two from
  // here, and the fourth call ends the field.
  if (remaining_ <= 1) {
    active_ = false;
    return std::nullopt;
  }
  --remaining_;
  switch (place_.kind) {
    case ValueKind::kText:
      // A text field is a list of 31-byte entries, one to a line. It ends at the field's size, at
      // the record's end or at an entry that starts with a zero byte.
      entry_ += kTextEntrySize;
      if (entry_ >= place_.size || place_.offset + entry_ >= kRecordSize ||
          record.bytes[place_.offset + entry_] == 0)
        return std::nullopt;
      return std::string(
          record.Text(place_.offset + entry_, std::min(kTextEntrySize, place_.size - entry_)));
    case ValueKind::kDescription:
      // With first = false only the width matters; the wrapper is already in the chosen text.
      return ChooseDescription(wrapper_, record, place_.choice, remaining_, width_, false);
    case ValueKind::kWrappedText:
      return wrapper_.WrapNext(std::nullopt, width_);
    // The other kinds have a single line, which Begin has given.
    default:
      return std::nullopt;
  }
}

std::optional<std::string> FieldQuery::Begin(const FieldPlace& place, const VendRecord& record,
                                             int width, int line_limit,
                                             std::optional<std::string_view> extra) {
  active_ = place.kind != ValueKind::kNone;
  place_ = place;
  width_ = width;
  remaining_ = line_limit <= 0 ? kUnlimitedLines : line_limit;
  entry_ = 0;
  const std::uint32_t value = ValueOf(record, place.offset, place.size);
  // For an amount, extra gives the separator, of which only the first character is used; for a
  // date it is the whole pattern.
  const auto separator = [&]() -> std::optional<char> {
    if (extra && !extra->empty()) return extra->front();
    return std::nullopt;
  };

  switch (place.kind) {
    case ValueKind::kNone:
      return std::nullopt;
    case ValueKind::kText:
      // The first entry is given even when it is empty; the test for a zero byte applies only to
      // those after it.
      return std::string(record.Text(place.offset, std::min(kTextEntrySize, place.size)));
    case ValueKind::kFlag:
      return std::string((value & place.mask) != 0 ? "TRUE" : "FALSE");
    case ValueKind::kNumber:
      return FormatUnsigned(static_cast<std::uint16_t>(value));
    case ValueKind::kFixedNumber:
      return FormatFixedNumber(value);
    case ValueKind::kDate:
      return FormatDosDate(static_cast<std::uint16_t>(value), extra);
    case ValueKind::kDescription:
      // The line limit serves twice: here it rules out descriptions that are too long, and in
      // GetField it ends the lines.
      return ChooseDescription(wrapper_, record, place.choice, remaining_, width, true);
    case ValueKind::kWrappedText:
      return wrapper_.WrapNext(record.Text(place.offset, place.size), width);
    case ValueKind::kAmount:
      return FormatCents(value, separator());
    case ValueKind::kProcessor:
      return FirstFlagName(kProcessors, record, place.offset);
    case ValueKind::kOperatingSystem:
      return FirstFlagName(kSystems, record, place.offset);
    case ValueKind::kSupportLevel: {
      // The byte is read as signed, so 0xFF is -1 and gives "Unknown" without reaching the list.
      const auto level = static_cast<std::int8_t>(value);
      return std::string(level < 0 || level > 5 ? kUnknown : kSupportLevels[level]);
    }
    case ValueKind::kProductKind:
      return std::string(value < std::size(kProductKinds) ? kProductKinds[value] : kUnknown);
    case ValueKind::kDistribution:
      return std::string(value < std::size(kDistributionStatuses) ? kDistributionStatuses[value]
                                                                  : kUnknown);
  }
  // Reached only by a kind that has no case above.
  return std::nullopt;
}

}  // namespace venddesc
