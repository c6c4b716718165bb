// The offline bulletin's file names and the table's rows; whole files byte for byte are in the
// program tests (offline_run_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listward/bulletin.h"
#include "platform/dos/file.h"

namespace listward {
namespace {

TEST(ListwardBulletin, FileNames) {
  struct Case {
    const char* base;
    std::array<std::string, 4> names;
  };
  const std::vector<Case> cases = {
      {"C:\\BULL\\OFFLINE.TXT",
       {"C:\\BULL\\OFFLINE.TXT", "C:\\BULL\\OFFLINEG.TXT", "C:\\BULL\\OFFLINEC.TXT", "C:\\BULL\\OFFLINER.TXT"}},
      // The name is cut to 7 characters, so that the letter fits the 8.
      {"C:\\BULL\\BULLETIN.TXT",
       {"C:\\BULL\\BULLETI.TXT", "C:\\BULL\\BULLETIG.TXT", "C:\\BULL\\BULLETIC.TXT", "C:\\BULL\\BULLETIR.TXT"}},
      {"C:\\BULL\\OFFLINE", {"C:\\BULL\\OFFLINE", "C:\\BULL\\OFFLINEG", "C:\\BULL\\OFFLINEC", "C:\\BULL\\OFFLINER"}},
      {"OFF.BLT", {"OFF.BLT", "OFFG.BLT", "OFFC.BLT", "OFFR.BLT"}},
      {"C:OFF.BLT", {"C:OFF.BLT", "C:OFFG.BLT", "C:OFFC.BLT", "C:OFFR.BLT"}},
      {"C:\\OFF.BLT", {"C:\\OFF.BLT", "C:\\OFFG.BLT", "C:\\OFFC.BLT", "C:\\OFFR.BLT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BulletinFileNames(c.base), c.names) << c.base;
}

std::vector<OfflineWarning> Warnings(int count) {
  std::vector<OfflineWarning> warnings;
  for (int i = 1; i <= count; ++i) {
    std::string name = "N" + std::to_string(i) + ".ZIP";
    name.resize(12, ' ');
    warnings.push_back({name, " 5"});
  }
  return warnings;
}

// The plain file's table rows: the lines between its second and third rules.
std::vector<std::string> PlainRows(const std::string& plain) {
  const std::vector<std::string> lines = platform::dos::SplitTextLines(plain);
  std::vector<std::string> rows;
  int rules = 0;
  for (const std::string& line : lines) {
    if (line == std::string(78, '-')) {
      ++rules;
      continue;
    }
    if (rules == 2) rows.push_back(line);
  }
  return rows;
}

TEST(ListwardBulletin, RowsOfThree) {
  const std::string blank(23, ' ');
  {
    const auto rows = PlainRows(RenderOfflineBulletin(Warnings(1))[0]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "   N1.ZIP            5       " + blank + "   " + blank);
  }
  {
    const auto rows = PlainRows(RenderOfflineBulletin(Warnings(4))[0]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "   N4.ZIP            5       " + blank + "   " + blank);
  }
  for (int count : {60, 61, 100}) {
    const auto rows = PlainRows(RenderOfflineBulletin(Warnings(count))[0]);
    ASSERT_EQ(rows.size(), 20u) << count;
    EXPECT_EQ(rows[19].rfind("   N58.ZIP ", 0), 0u) << count;
    EXPECT_NE(rows[19].find("N60.ZIP"), std::string::npos) << count;
    EXPECT_EQ(rows[19].size(), 78u);
    for (const std::string& row : rows) EXPECT_EQ(row.find("N61.ZIP"), std::string::npos) << count;
  }
}

TEST(ListwardBulletin, NamesFormNoMacroCodes) {
  // A name that would read {PB, {CS or {BN to the host.
  const std::vector<OfflineWarning> warnings = {{"{PBX.ZIP    ", "-1"}, {"A{CS{BN.ZIP ", " 0"}};
  const BulletinTexts texts = RenderOfflineBulletin(warnings);
  EXPECT_NE(texts[0].find("   (PBX.ZIP         -1       A(CS(BN.ZIP       0    "), std::string::npos);
  // The codes of the bulletin itself are all that remain: {PB, and in the RIPscrip file {SO, {NS,
  // {BN twice, {SN and {CS as well.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t codes = static_cast<std::size_t>(std::count(texts[i].begin(), texts[i].end(), '{'));
    EXPECT_EQ(texts[i].find("{PBX"), std::string::npos) << i;
    EXPECT_EQ(texts[i].find("{CS{BN"), std::string::npos) << i;
    EXPECT_EQ(codes, i < 3 ? 1u : 7u) << i;
  }
}

}  // namespace
}  // namespace listward
