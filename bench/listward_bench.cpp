// LISTWARD's scan and FFS index build on a generated board: files spread over 200 directories
// under one FILESPEC with "/S", names in no order across the directories so that the sort has
// work to do. Beside it, the floor: `find ROOT -type f -printf '%f %s %T@\n' | sort` over the
// same tree. Each is run three times and the median shown, with LISTWARD's peak memory (its sort
// program included), at 10,000 and 100,000 files unless other counts are given.
//
// A second table times the whole run with two FMS lists of 5,000 and 20,000 entries each.
//
// A third table times the descriptions from archives: 2,000 ZIPs, each holding a FILE_ID.DIZ,
// listed in one FMS list, with FILEID on (one extractor started for each) beside the same run
// with FILEID off, and gives the archives described per second.
//
//   listward_bench [files...] [lists entries...] [archives count...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "hostfiles/fms_test_support.h"
#include "platform/testing/archive_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 200;
constexpr int kRuns = 3;

using bench::Figure;

// The board's environment with C: mapped to `drive`, the caller's locale kept so that the floor's
// sort orders as the sysop's shell does.
std::vector<std::string> Environment(const fs::path& drive) {
  std::vector<std::string> locale;
  if (const char* lang = std::getenv("LANG")) locale.push_back(std::string("LANG=") + lang);
  if (const char* all = std::getenv("LC_ALL")) locale.push_back(std::string("LC_ALL=") + all);
  return bench::BoardEnvironment(drive, locale);
}

// Starts `words` in `cwd` with C: mapped to `drive`, stdin and stdout on /dev/null.
Figure Start(std::vector<std::string> words, const fs::path& cwd, const fs::path& drive) {
  return bench::Start(std::move(words), cwd, Environment(drive));
}

Figure Median(std::vector<Figure> figures) {
  std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
  Figure median = figures[figures.size() / 2];
  for (const Figure& f : figures) median.max_rss_kb = std::max(median.max_rss_kb, f.max_rss_kb);
  for (const Figure& f : figures)
    if (f.exit_code != 0) median.exit_code = f.exit_code;
  return median;
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A file name of 8 letters and digits and a common extension, the same for the same number.
std::string Name(std::uint64_t n) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr const char* kExtensions[] = {".ZIP", ".ARJ", ".TXT", ".EXE", ".LZH", ".GIF"};
  std::uint64_t h = Mix(n);
  std::string name;
  for (int i = 0; i < 8; ++i, h /= 36) name += kChars[h % 36];
  return name + kExtensions[Mix(n ^ 0x5555) % 6];
}

// root/C/BENCH/Dnnn with `files` files in all, unique names, sizes up to 4 MB (sparse) and
// dates over some years; root/C/ZORV with the configuration.
void Generate(const fs::path& root, int files) {
  const fs::path area = root / "C" / "BENCH";
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  std::ofstream(zorv / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "FILESPEC C:\\BENCH\\*.* /S\r\n";
  std::unordered_set<std::string> used;
  std::uint64_t serial = 0;
  const auto epoch = fs::file_time_type::clock::now();
  for (int d = 0; d < kDirectories; ++d) {
    char dir_name[16];
    std::snprintf(dir_name, sizeof dir_name, "D%03d", d);
    const fs::path dir = area / dir_name;
    fs::create_directories(dir);
    const int here = files / kDirectories + (d < files % kDirectories ? 1 : 0);
    for (int i = 0; i < here; ++i) {
      std::string name;
      do name = Name(serial++);
      while (!used.insert(name).second);
      const fs::path file = dir / name;
      { std::ofstream(file, std::ios::binary); }
      fs::resize_file(file, Mix(serial) % (4u << 20));
      fs::last_write_time(file, epoch - std::chrono::hours(static_cast<long>(Mix(serial ^ 0xAAAA) % 40000)));
    }
  }
}

// --- The whole run with two FMS lists. Each list names `entries` files: 95 in 100 of them on
// disk, the rest deleted (labelled in the first list, removed from the second), every tenth
// with two extended lines; a further tenth of new files is in no list. The first list is
// date-sorted, the second name-ordered under "\FMS TOP"; both in no order as generated. The
// floor is find | sort over the tree and sort over each list. The lists are put back as
// generated before each run.

std::string FmsEntry(const std::string& name, std::uint64_t size, std::uint64_t n) {
  char date[16];
  const int year = static_cast<int>(Mix(n ^ 0x1234) % 30 + 90) % 100;
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", static_cast<int>(Mix(n) % 12 + 1),
                static_cast<int>(Mix(n ^ 7) % 28 + 1), year);
  return fms::testing::Entry(name, std::to_string(size % 10'000'000), date, "Generated entry " + std::to_string(n),
                             "001");
}

std::string FmsExtended(std::uint64_t n, int k) {
  return fms::testing::Marked("  Extended line " + std::to_string(k) + " of entry " + std::to_string(n), false);
}

// root/C/AREA/Dnnn, root/C/ZORV/ONE.DIR and TWO.DIR (and their pristine copies), the configuration.
int GenerateLists(const fs::path& root, int entries) {
  const fs::path area = root / "C" / "AREA";
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  std::ofstream(zorv / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "FILESPEC C:\\AREA\\*.* /S\r\nFMSFILE C:\\ZORV\\ONE.DIR\r\nFMSFILE C:\\ZORV\\TWO.DIR\r\n"
         "FMSMISSING *MISSING*\r\n";
  for (int d = 0; d < kDirectories; ++d) {
    char dir_name[16];
    std::snprintf(dir_name, sizeof dir_name, "D%03d", d);
    fs::create_directories(area / dir_name);
  }
  std::unordered_set<std::string> used;
  std::uint64_t serial = 1'000'000;
  int files = 0;
  auto file = [&](const std::string& name, std::uint64_t n) {
    char dir_name[16];
    std::snprintf(dir_name, sizeof dir_name, "D%03d", static_cast<int>(Mix(n ^ 0x77) % kDirectories));
    const fs::path path = area / dir_name / name;
    { std::ofstream(path, std::ios::binary); }
    fs::resize_file(path, Mix(n) % (4u << 20));
    ++files;
  };
  auto fresh = [&] {
    std::string name;
    do name = Name(serial++);
    while (!used.insert(name).second);
    return name;
  };
  for (int list = 0; list < 2; ++list) {
    std::ofstream out(zorv / (list == 0 ? "ONE.ORG" : "TWO.ORG"), std::ios::binary);
    if (list == 1) out << fms::testing::Marked("\\FMS TOP", false) << "\r\n";
    for (int i = 0; i < entries; ++i) {
      const std::uint64_t n = serial;
      const std::string name = fresh();
      if (Mix(n ^ 0x99) % 100 >= 5) file(name, n);
      const bool extended = n % 10 == 0;
      if (extended && list == 0) out << FmsExtended(n, 2) << "\r\n" << FmsExtended(n, 1) << "\r\n";
      out << FmsEntry(name, Mix(n) % (4u << 20), n) << "\r\n";
      if (extended && list == 1) out << FmsExtended(n, 1) << "\r\n" << FmsExtended(n, 2) << "\r\n";
    }
  }
  for (int i = 0; i < entries / 5; ++i) {
    const std::uint64_t n = serial;
    file(fresh(), n);
  }
  return files;
}

void RunListsBench(const fs::path& listward, const std::vector<int>& counts) {
  std::printf("\nLISTWARD's whole run with two FMS lists beside find | sort and sort of the lists, median of %d runs\n",
              kRuns);
  std::printf("%9s %9s %12s %14s %7s %12s %15s\n", "entries", "files", "floor ms", "LISTWARD ms", "ratio", "peak MB",
              "us per entry");
  for (int entries : counts) {
    const fs::path root = bench::ScratchDirectory("lwlists-" + std::to_string(entries));
    const int files = GenerateLists(root, entries);
    const fs::path drive = root / "C";
    const fs::path zorv = drive / "ZORV";
    const std::string tree = (drive / "AREA").string();
    std::vector<Figure> floors, runs;
    bool complete = true;
    for (int r = 0; r < kRuns; ++r) {
      for (const char* list : {"ONE", "TWO"})
        fs::copy_file(zorv / (std::string(list) + ".ORG"), zorv / (std::string(list) + ".DIR"),
                      fs::copy_options::overwrite_existing);
      floors.push_back(Start({"/bin/sh", "-c",
                              "find '" + tree + "' -type f -printf '%f %s %T@\\n' | sort; sort '" +
                                  (zorv / "ONE.DIR").string() + "'; sort '" + (zorv / "TWO.DIR").string() + "'"},
                             root, drive));
      runs.push_back(Start({listward.string()}, zorv, drive));
      // Every entry of the first list stays (labelled when deleted), new files join it.
      std::error_code ec;
      if (fs::file_size(zorv / "ONE.DIR", ec) < static_cast<std::uintmax_t>(entries) * 84) complete = false;
    }
    const Figure floor = Median(floors);
    const Figure run = Median(runs);
    std::printf("%9d %9d %12.1f %14.1f %7.2f %12.1f %15.2f%s\n", entries, files, floor.ms, run.ms, run.ms / floor.ms,
                static_cast<double>(run.max_rss_kb) / 1024.0, 1000.0 * run.ms / (2.0 * entries),
                run.exit_code != 0 || floor.exit_code != 0 || !complete ? "  (a run failed or a list is short)" : "");
    fs::remove_all(root);
  }
}

// --- Descriptions from archives. A stored ZIP of a FILE_ID.DIZ and a program, written byte by
// byte; root/C/AREA/Dnn with `count` of them, root/C/ZORV/FILES.ORG listing each under
// "\FMS TOP" with no description yet, and the configuration with or without FILEID.

void GenerateArchives(const fs::path& root, int count) {
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  fs::create_directories(root / "C" / "WORK");
  std::ofstream list(zorv / "FILES.ORG", std::ios::binary);
  list << fms::testing::Marked("\\FMS TOP", false) << "\r\n";
  for (int i = 0; i < count; ++i) {
    char dir_name[16], name[32];
    std::snprintf(dir_name, sizeof dir_name, "D%02d", i % 20);
    std::snprintf(name, sizeof name, "A%07d.ZIP", i % 10'000'000);
    const fs::path dir = root / "C" / "AREA" / dir_name;
    fs::create_directories(dir);
    const std::string diz = "Archive " + std::to_string(i) + ": a generated package for the bench\r\n"
                            "It carries a program and this description, whose further\r\n"
                            "lines become extended lines of its entry in the list.\r\n";
    const std::string program(2048, static_cast<char>(i & 0x7F));
    std::ofstream(dir / name, std::ios::binary)
        << platform::testing::Zip({{"FILE_ID.DIZ", diz}, {"PROGRAM.EXE", program}});
    list << fms::testing::Entry(name, std::to_string(fs::file_size(dir / name)), "02-01-94",
                                "<Description Unavailable>", "001")
         << "\r\n";
  }
}

void WriteArchivesConfig(const fs::path& root, bool fileid) {
  std::ofstream(root / "C" / "ZORV" / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "WORKDIR C:\\WORK\r\nFILESPEC C:\\AREA\\*.* /S\r\nFMSFILE C:\\ZORV\\FILES.DIR\r\n"
      << (fileid ? "FILEID FILE_ID.DIZ\r\n" : "");
}

// Entries of the list that carry a description from their archive.
int Described(const fs::path& list) {
  std::ifstream in(list, std::ios::binary);
  std::string line;
  int described = 0;
  while (std::getline(in, line))
    if (line.size() > 41 && line.compare(33, 8, "Archive ") == 0) ++described;
  return described;
}

void RunArchivesBench(const fs::path& listward, const std::vector<int>& counts) {
  std::printf("\nLISTWARD describing ZIP archives from their FILE_ID.DIZ (one extractor each), median of %d runs\n",
              kRuns);
  std::printf("%9s %16s %16s %12s %20s\n", "archives", "FILEID off ms", "FILEID on ms", "peak MB",
              "described per sec");
  for (int count : counts) {
    const fs::path root = bench::ScratchDirectory("lwarc-" + std::to_string(count));
    GenerateArchives(root, count);
    const fs::path drive = root / "C";
    const fs::path zorv = drive / "ZORV";
    std::vector<Figure> plain, described;
    bool complete = true;
    for (int r = 0; r < kRuns; ++r) {
      for (const bool fileid : {false, true}) {
        WriteArchivesConfig(root, fileid);
        fs::copy_file(zorv / "FILES.ORG", zorv / "FILES.DIR", fs::copy_options::overwrite_existing);
        (fileid ? described : plain).push_back(Start({listward.string()}, zorv, drive));
        if (fileid && Described(zorv / "FILES.DIR") != count) complete = false;
      }
    }
    const Figure off = Median(plain);
    const Figure on = Median(described);
    std::printf("%9d %16.1f %16.1f %12.1f %20.1f%s\n", count, off.ms, on.ms,
                static_cast<double>(on.max_rss_kb) / 1024.0, 1000.0 * count / on.ms,
                on.exit_code != 0 || off.exit_code != 0 || !complete ? "  (a run failed or an archive is undescribed)"
                                                                     : "");
    fs::remove_all(root);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // File counts for the index build, then, after the word "lists", entry counts for the run
  // with two FMS lists, and after the word "archives", archive counts for the descriptions.
  std::vector<int> counts, list_counts, archive_counts;
  std::vector<int>* into = &counts;
  bool lists = false, archives = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "lists") {
      lists = true;
      into = &list_counts;
    } else if (word == "archives") {
      archives = true;
      into = &archive_counts;
    } else {
      into->push_back(std::atoi(argv[i]));
    }
  }
  if (counts.empty() && !lists && !archives) counts = {10'000, 100'000};
  if (list_counts.empty() && (lists || !archives)) list_counts = {5'000, 20'000};
  if (archive_counts.empty()) archive_counts = {2'000};
  const fs::path listward = fs::path(ZORV_BIN_DIR) / "listward";
  if (!fs::exists(listward)) {
    std::fprintf(stderr, "listward_bench: %s is not built\n", listward.c_str());
    return 1;
  }

  if (!counts.empty()) {
    std::printf("LISTWARD scan and FFS index build beside find | sort, %d directories, median of %d runs\n",
                kDirectories, kRuns);
    std::printf("%9s %12s %14s %7s %12s %14s\n", "files", "floor ms", "LISTWARD ms", "ratio", "peak MB", "us per file");
    for (int files : counts) {
      const fs::path root = bench::ScratchDirectory("lwbench-" + std::to_string(files));
      Generate(root, files);
      const fs::path drive = root / "C";
      const std::string tree = (drive / "BENCH").string();

      std::vector<Figure> floors, runs;
      for (int r = 0; r < kRuns; ++r) {
        floors.push_back(Start({"/bin/sh", "-c", "find '" + tree + "' -type f -printf '%f %s %T@\\n' | sort"},
                               root, drive));
        runs.push_back(Start({listward.string()}, drive / "ZORV", drive));
      }
      const Figure floor = Median(floors);
      const Figure run = Median(runs);
      std::uintmax_t names = 0;
      std::error_code ec;
      names = fs::file_size(drive / "ZORV" / "FIDX.DEF", ec) / 18;
      std::printf("%9d %12.1f %14.1f %7.2f %12.1f %14.2f%s\n", files, floor.ms, run.ms, run.ms / floor.ms,
                  static_cast<double>(run.max_rss_kb) / 1024.0, 1000.0 * run.ms / files,
                  run.exit_code != 0 || floor.exit_code != 0 || names != static_cast<std::uintmax_t>(files)
                      ? "  (a run failed or the index is short)"
                      : "");
      fs::remove_all(root);
    }
  }
  if (!list_counts.empty()) RunListsBench(listward, list_counts);
  // The extractor stand-in is built beside the sort program, under its DOS name.
  if (fs::exists(listward.parent_path() / "dos" / "PKUNZIP.EXE")) {
    RunArchivesBench(listward, archive_counts);
  } else {
    std::fprintf(stderr, "listward_bench: %s is not built; no archives table\n",
                 (listward.parent_path() / "dos" / "PKUNZIP.EXE").c_str());
  }
  return 0;
}
