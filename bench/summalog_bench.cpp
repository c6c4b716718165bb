// SUMMALOG on a generated board: an FMS directory list of 50,000 entries (a third of them with
// extended description lines above them, some offline) in 60 categories, listed by name and by
// date. The program is started as the sysop starts it, stdout on /dev/null; the figures are wall
// time and peak memory (the largest of SUMMALOG and the QSORT it ran), beside the system's
// `sort` of the same lines.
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

void Report(const char* what, const bench::Figure& f, long long lines) {
  std::printf("%-44s %9.1f ms %8ld KiB  exit %d  (%.0f lines/s)\n", what, f.ms, f.max_rss_kb, f.exit_code,
              f.ms > 0 ? static_cast<double>(lines) * 1000.0 / f.ms : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  constexpr int kCategories = 60;
  const fs::path program = fs::path(ZORV_BIN_DIR) / "summalog";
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

  std::printf("SUMMALOG on %d entries (%lld FMS lines, %.1f MiB), %d categories\n", entries, lines,
              static_cast<double>(list.size()) / (1024.0 * 1024.0), kCategories);
  const std::vector<std::string> env = bench::BoardEnvironment(board, {"LC_ALL=C"});
  const bench::Figure by_name = bench::Start({program.string(), "NAME.CFG"}, board, env);
  Report("summalog, name order", by_name, lines);
  const bench::Figure by_date = bench::Start({program.string(), "DATE.CFG"}, board, env);
  Report("summalog, date order", by_date, lines);
  const bench::Figure zipped = bench::Start({program.string(), "ZIP.CFG"}, board, env);
  Report("summalog, date order and ZIP", zipped, lines);
  const bench::Figure sorted =
      bench::Start({"sort", "-o", (board / "SORTED.TXT").string(), (board / "MASTER.DIR").string()}, board, env);
  Report("sort of the same lines", sorted, lines);
  std::printf("all-files list: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(board / "ALLFILES.TXT")));

  std::error_code ec;
  fs::remove_all(board, ec);
  return by_name.exit_code == 0 && by_date.exit_code == 0 && zipped.exit_code == 0 ? 0 : 1;
}
