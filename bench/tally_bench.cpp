// TALLYUP, TALLYDN and FETCHLST on a generated board: a list of 200,000 entries (its extended
// description lines besides), a download count list of as many records, as many file requests.
// Each program is started as the sysop starts it, stdout on /dev/null, its files put back before
// each run and the disk settled (bench::Settle) before every run; the rows give median wall
// time and peak memory beside the median of the system's `sort` of the same list (LC_ALL=C) in
// interleaved runs. A last row times a linear scan of the work records per entry (the lookup
// the DOS program made) in this process, over at most 20,000.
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

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;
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

  const auto put_back = [&] {
    bench::Write(area / "FMS.DIR", with);
    bench::Write(area / "FMSNO.DIR", without);
    bench::Write(area / "DL.LST", counts);
    bench::Write(area / "REQUESTS.LOG", log);
    bench::Write(area / "MAGIC.DAT", magic);
  };
  bench::Write(area / "ADD.CFG", "FMSNO.DIR\r\n46\r\nDL.LST\r\nOUT.DIR\r\n");
  bench::Write(area / "UPDATE.CFG", "FMS.DIR\r\n46\r\nDL.LST\r\n\r\n");
  bench::Write(area / "TALLYDN.CFG", "FMS.DIR\r\n46\r\n3\r\nDOWN.DIR\r\nDOWN.CNT\r\n");

  const std::string bin = bench::Programs().string();
  const std::vector<std::string> env = bench::BoardEnvironment(drive, {"LC_ALL=C"});
  std::vector<bench::Figure> sorts, add, update, down, fetch;
  for (int r = 0; r < bench::Runs(); ++r) {
    put_back();
    bench::Settle();
    sorts.push_back(bench::Start({"sort", "-o", "SORTED.DIR", "FMS.DIR"}, area, env));
    bench::Settle();
    add.push_back(bench::Start({bin + "/tallyup", "ADD.CFG"}, area, env));
    bench::Settle();
    update.push_back(bench::Start({bin + "/tallyup", "UPDATE.CFG"}, area, env));
    put_back();
    bench::Settle();
    down.push_back(bench::Start({bin + "/tallydn"}, area, env));
    bench::Settle();
    fetch.push_back(bench::Start({bin + "/fetchlst", "/REQUESTS.LOG", "/FETCHED.LST", "/MAGIC.DAT"}, area, env));
  }
  const bench::Figure sorted = bench::Median(sorts);
  const std::string counted = std::to_string(entries) + " entries";
  const std::string said = std::to_string(entries + entries / 10 + 1) + " lines; floor: sort of the list";
  bench::Row("TALLYUP " + counted + ", add mode", bench::Median(add), &sorted, said);
  bench::Row("TALLYUP " + counted + ", update mode", bench::Median(update), &sorted, said);
  bench::Row("TALLYDN " + counted, bench::Median(down), &sorted, said);
  bench::Row("FETCHLST " + std::to_string(order.size()) + " requests, 1,000 magic names", bench::Median(fetch),
             nullptr);

  // The DOS program's lookup: every entry compared with the work records from the first.
  {
    const int scanned = std::min(entries, 20'000);
    std::vector<std::string> names;
    for (int i : order) {
      if (i >= scanned) continue;
      std::string n = Name(i);
      n.resize(13, ' ');
      names.push_back(n);
    }
    const auto begin = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (int i = 0; i < scanned; ++i) {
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
    bench::Figure scan;
    scan.ms = ms;
    scan.exit_code = 0;
    bench::Row("linear scan per entry, as the DOS program", scan, nullptr,
               std::to_string(found) + " of " + std::to_string(scanned) + " found; in this process");
  }
  bench::Discard(root);
  return 0;
}
