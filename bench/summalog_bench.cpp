// SUMMALOG on a generated board: an FMS directory list of 50,000 entries (a third of them with
// extended description lines above them, some offline) in 60 categories, listed by name and by
// date, and by date with the archive step. The program is started as the sysop starts it, stdout
// on /dev/null; each row gives the median wall time and the peak memory (the largest of SUMMALOG
// and the QSORT it ran) beside the median of the system's `sort` of the same lines, LC_ALL=C,
// in runs interleaved with the program's, the disk settled (bench::Settle) before each.
//
//   summalog_bench [entries]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "hostfiles/fms_test_support.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  constexpr int kCategories = 60;
  const fs::path program = bench::Programs() / "summalog";
  const fs::path board = bench::ScratchDirectory("summalog-bench");

  std::string categories;
  for (int c = 1; c <= kCategories; ++c) {
    char line[64];
    std::snprintf(line, sizeof line, "AREA%02d,%03d,\"File area number %d\"\r\n", c, c, c);
    categories += line;
  }
  bench::Write(board / "CATS.LST", categories);

  std::mt19937 random(1994);
  std::string list = fms::testing::Marked("\\FMS generated master list", true) + "\r\n";
  long long lines = 1;
  for (int i = 0; i < entries; ++i) {
    if (i % 3 == 0) {
      list += fms::testing::Marked("  A second line of the description.", true) + "\r\n";
      list += fms::testing::Marked("  A first line of the description.", true) + "\r\n";
      lines += 2;
    }
    char name[16], date[16], count[8], code[8];
    std::snprintf(name, sizeof name, "F%07d.ZIP", static_cast<int>(random() % 10000000));
    const std::string size = i % 50 == 0 ? "*MISSING*" : std::to_string(static_cast<unsigned>(random() % 20000000));
    const int year = 90 + static_cast<int>(random() % 16);
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), year % 100);
    std::snprintf(count, sizeof count, "%05d", static_cast<int>(random() % 3000));
    std::snprintf(code, sizeof code, "%03d", 1 + static_cast<int>(random() % kCategories));
    list += fms::testing::Entry(name, size, date, "Generated entry of the benchmark board", std::string(count) + code) +
            "\r\n";
    ++lines;
  }
  bench::Write(board / "MASTER.DIR", list);

  const std::string base =
      "CATDIR C:\\CATS.LST\r\nFMSDIR C:\\MASTER.DIR\r\nFMSLEN 46\r\nADTIMENUM 5\r\nOFFLINE YES\r\n"
      "OFFINFO File is offline\r\nOUTPUTFILE C:\\ALLFILES.TXT\r\n";
  bench::Write(board / "NAME.CFG", base);
  bench::Write(board / "DATE.CFG", base + "DATESORT\r\n");
  bench::Write(board / "ZIP.CFG", base + "DATESORT\r\nZIPITUP YES\r\nZIPNAME C:\\ALLFILES.ZIP\r\n");

  const std::vector<std::string> env = bench::BoardEnvironment(board, {"LC_ALL=C"});
  std::vector<bench::Figure> sorts, by_name, by_date, zipped;
  for (int r = 0; r < bench::Runs(); ++r) {
    bench::Settle();
    sorts.push_back(
        bench::Start({"sort", "-o", (board / "SORTED.TXT").string(), (board / "MASTER.DIR").string()}, board, env));
    bench::Settle();
    by_name.push_back(bench::Start({program.string(), "NAME.CFG"}, board, env));
    bench::Settle();
    by_date.push_back(bench::Start({program.string(), "DATE.CFG"}, board, env));
    bench::Settle();
    zipped.push_back(bench::Start({program.string(), "ZIP.CFG"}, board, env));
  }
  const bench::Figure sorted = bench::Median(sorts);
  char what[96];
  std::snprintf(what, sizeof what, "SUMMALOG %d entries %d categories, ", entries, kCategories);
  const std::string lines_said = std::to_string(lines) + " lines; floor: sort";
  bench::Row(std::string(what) + "name order", bench::Median(by_name), &sorted, lines_said);
  bench::Row(std::string(what) + "date order", bench::Median(by_date), &sorted, lines_said);
  bench::Row(std::string(what) + "date, ZIP", bench::Median(zipped), &sorted, "with the archive step");

  bench::Discard(board);
  return 0;
}
