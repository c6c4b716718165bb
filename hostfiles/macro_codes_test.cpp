/*
 * Holds the packed table text, the record array and the two-character lookup to one numbering,
 * then pins down the counts per kind, some single records and the pairs that must be refused.
 */
#include "hostfiles/macro_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillet {
namespace {

TEST(MacroCodes, TableTextAndRecordsAgree) {
  ASSERT_EQ(kMacroTableText.size(), 453u);
  std::set<std::string_view> distinct;
  for (int k = 1; k <= kMacroCount; ++k) {
    const MacroCode& m = Macro(k);
    // A code takes three characters, so number k starts at 3k - 3 and its blank stands at 3k - 1:
    // code 112 lies at 333 and 334, its blank at 335.
    EXPECT_EQ(kMacroTableText.substr(3 * k - 3, 2), m.code) << k;
    EXPECT_EQ(kMacroTableText[3 * k - 1], ' ');
    EXPECT_EQ(LookupMacro(m.code[0], m.code[1]), k) << m.code;
    distinct.insert(m.code);
  }
  EXPECT_EQ(distinct.size(), 151u);
}

TEST(MacroCodes, KindsAndDefaults) {
  int names = 0, fore = 0, back = 0;
  for (const MacroCode& m : kMacroCodes) {
    names += m.kind == MacroKind::kName;
    fore += m.kind == MacroKind::kForeground;
    back += m.kind == MacroKind::kBackground;
  }
  // These three counts add up to 147, which leaves four of the 151 records for the remaining
  // kinds.
  EXPECT_EQ(names, 123);
  EXPECT_EQ(fore, 16);
  EXPECT_EQ(back, 8);
  struct Row { const char* code; MacroKind kind; const char* name; int colour; };
  const Row rows[] = {
      {"MN", MacroKind::kName, "<Next Message #>", 0},
      {"MH", MacroKind::kName, "<Message Header>", 0},
      {"SS", MacroKind::kName, "<Serach String>", 0},
      {"Z1", MacroKind::kName, "<ZUserIn$(1)", 0},
      {"CA", MacroKind::kForeground, "", 10},
      {"C0", MacroKind::kForeground, "", 0},
      {"G7", MacroKind::kBackground, "", 7},
      {"CO", MacroKind::kWhiteOn, "", 1},
      {"RC", MacroKind::kReset, "", 0},
      {"SP", MacroKind::kFixedText, "<SPACE>", 0},
      {"EX", MacroKind::kFixedText, "<Expert Prompt>", 0},
  };
  for (const Row& r : rows) {
    // A row may name table codes only, since Macro subtracts 1 from the number and 0 has no
    // record.
    const MacroCode& m = Macro(LookupMacro(r.code[0], r.code[1]));
    EXPECT_EQ(m.kind, r.kind) << r.code;
    EXPECT_EQ(m.default_name, r.name) << r.code;
    EXPECT_EQ(m.default_colour, r.colour) << r.code;
  }
}

TEST(MacroCodes, WhatIsNoCode) {
  EXPECT_EQ(LookupMacro('m', 'n'), 0);   // lower case
  EXPECT_EQ(LookupMacro('S', ' '), 0);   // a blank, though "S " stands in the text
  EXPECT_EQ(LookupMacro(' ', 'P'), 0);
  EXPECT_EQ(LookupMacro('Q', 'Q'), 0);
  EXPECT_EQ(LookupMacro('S', 'P'), 112);
  EXPECT_EQ(LookupMacro('U', 'N'), 150);
  // The limit counts codes from the front: UN at 150 lies just outside 149, RC at 149 is the last
  // one inside.
  EXPECT_EQ(LookupMacro('U', 'N', kMacroCountWithoutUserCodes), 0);
  EXPECT_EQ(LookupMacro('R', 'C', kMacroCountWithoutUserCodes), 149);
}

}  // namespace
}  // namespace quillet
