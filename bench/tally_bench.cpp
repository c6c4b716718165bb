// TALLYUP, TALLYDN and FETCHLST on a generated board: a list of 20,000 entries (its extended
// description lines besides), a download count list of 20,000 records, 20,000 file requests.
// Each program is started as the sysop starts it, stdout piped; the figures are wall time and
// peak memory, beside the system's `sort` of the same list, and beside a linear scan of the
// work records per entry (the lookup the DOS program made) timed in this process.
//
//   tally_bench [entries]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "hostfiles/fms_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", i);
  return name;
}

std::string Entry(const std::string& name, bool with_count, int count) {
  char field[8];
  std::snprintf(field, sizeof field, "%05d", count % 1000);
  return fms::testing::Entry(name, std::to_string(1000 + count * 7), "03-15-94", "A file of the generated board",
                             (with_count ? std::string(field) : "") + "010") +
         "\r\n";
}

std::string Extended(bool with_count) {
  return fms::testing::Marked("  more about the file above", with_count) + "\r\n";
}

void Report(const char* what, const bench::Figure& f) {
  std::printf("%-44s %9.1f ms %8ld KiB%s\n", what, f.ms, f.max_rss_kb, f.exit_code == 0 ? "" : "  (failed!)");
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
  const fs::path root = bench::ScratchDirectory("tally-bench");
  const fs::path drive = root / "C";
  const fs::path area = drive / "ZORV";
  fs::create_directories(area);

  std::mt19937 random(1994);
  std::string with, without, counts, log;
  with = fms::testing::Marked("\\FMS Generated board", true) + "\r\n";
  without = fms::testing::Marked("\\FMS Generated board", false) + "\r\n";
  for (int i = 0; i < entries; ++i) {
    const int count = static_cast<int>(random() % 500);
    with += Entry(Name(i), true, count);
    without += Entry(Name(i), false, count);
    if (i % 10 == 0) {
      with += Extended(true);
      without += Extended(false);
    }
  }
  // Count records for names in random order, one in ten for a file the list does not have.
  std::vector<int> order(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) order[static_cast<std::size_t>(i)] = i % 10 == 9 ? entries + i : i;
  std::shuffle(order.begin(), order.end(), random);
  for (int i : order) counts += Name(i) + "," + std::to_string(random() % 100 + 1) + "\r\n";
  for (int i : order) log += "04-03-94 14:05 File Request (" + Name(i) + ") by a caller\r\n";
  std::string magic;
  for (int i = 0; i < 1000; ++i) magic += "ALIAS" + std::to_string(i) + "," + Name(i) + "\r\n";

  bench::Write(area / "FMS.DIR", with);
  bench::Write(area / "FMSNO.DIR", without);
  bench::Write(area / "DL.LST", counts);
  bench::Write(area / "REQUESTS.LOG", log);
  bench::Write(area / "MAGIC.DAT", magic);
  bench::Write(area / "ADD.CFG", "FMSNO.DIR\r\n46\r\nDL.LST\r\nOUT.DIR\r\n");
  bench::Write(area / "UPDATE.CFG", "FMS.DIR\r\n46\r\nDL.LST\r\n\r\n");
  bench::Write(area / "TALLYDN.CFG", "FMS.DIR\r\n46\r\n3\r\nDOWN.DIR\r\nDOWN.CNT\r\n");

  const std::string bin = ZORV_BIN_DIR;
  const std::vector<std::string> env = bench::BoardEnvironment(drive, {"LC_ALL=C"});
  std::printf("%d entries (%zu lines, %zu bytes), %zu count records, %zu requests\n", entries,
              static_cast<std::size_t>(entries + entries / 10 + 1), with.size(), order.size(), order.size());
  Report("tallyup, add mode", bench::Start({bin + "/tallyup", "ADD.CFG"}, area, env));
  Report("tallyup, update mode", bench::Start({bin + "/tallyup", "UPDATE.CFG"}, area, env));
  Report("tallydn", bench::Start({bin + "/tallydn"}, area, env));
  Report("fetchlst (1,000 magic records)",
         bench::Start({bin + "/fetchlst", "/REQUESTS.LOG", "/FETCHED.LST", "/MAGIC.DAT"}, area, env));
  Report("sort of the same list (LC_ALL=C)",
         bench::Start({"sort", "-o", "SORTED.DIR", "FMS.DIR"}, area, env));

  // The DOS program's lookup: every entry compared with the work records from the first.
  {
    std::vector<std::string> names;
    for (int i : order) {
      std::string n = Name(i);
      n.resize(13, ' ');
      names.push_back(n);
    }
    const auto begin = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (int i = 0; i < entries; ++i) {
      std::string key = Name(i);
      key.resize(13, ' ');
      for (const std::string& n : names)
        if (std::memcmp(n.data(), key.data(), 13) == 0) {
          ++found;
          break;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%-44s %9.1f ms (%zu found; lookup alone, in memory)\n",
                "linear scan per entry, as the DOS program", ms, found);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
