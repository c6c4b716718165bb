// LISTWARD on generated boards, each row beside its floor in interleaved runs (LC_ALL=C):
//
// - index only: the scan and FFS index build over files spread across directories under one
//   FILESPEC with "/S", names in no order across the directories so that the sort has work to
//   do; the floor is `find ROOT -type f -printf '%f %s %T@\n' | sort` over the same tree.
// - the whole run with two FMS lists of 20,000 entries over as many files as the index-only
//   case; the floor adds `sort` of each list.
// - descriptions from archives: 2,000 ZIPs, each holding a deflated FILE_ID.DIZ, listed in one
//   FMS list, with FILEID on beside the same run with FILEID off, and a bare start of the
//   extractor stand-in, the floor of one extraction.
// - duplicates: one archive's entry listed 2,000 to 8,000 times with FILEID on, beside a list
//   of as many distinct entries without archives.
//
// Each LISTWARD row is followed by a row per phase (the times LISTWARD writes to the file named
// by ZORV_PHASE_TIMES), and the largest case by a row for /bin/true: the peak column is each
// program's own.
//
//   listward_bench [index FILES/DIRS...] [full FILES/DIRS...] [archives N...] [duplicates N...]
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
#include <map>
#include <vector>

#include <zlib.h>

#include "bench/bench_support.h"
#include "hostfiles/fms_test_support.h"
#include "platform/testing/archive_fixtures.h"

namespace {

namespace fs = std::filesystem;

using bench::Figure;

// Figures of LISTWARD's phases, gathered over the runs of one row: each phase's times in the
// order the phases first came, with LISTWARD's own peak memory (its outside programs' apart)
// when the phase ended.
class Phases {
 public:
  explicit Phases(const fs::path& file) : file_(file) {}
  const fs::path& file() const { return file_; }
  void Gather() {
    std::ifstream in(file_);
    std::string name;
    double ms = 0;
    long peak_kb = 0;
    std::map<std::string, Figure> run;
    while (in >> name >> ms >> peak_kb) {
      if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
      Figure& f = run[name];
      f.ms += ms;
      f.max_rss_kb = std::max(f.max_rss_kb, peak_kb);
      f.exit_code = 0;
    }
    for (const auto& [phase, figure] : run) times_[phase].push_back(figure);
    std::error_code ec;
    fs::remove(file_, ec);
  }
  void Rows() const {
    for (const std::string& phase : order_) bench::Row("  phase " + phase, bench::Median(times_.at(phase)), nullptr);
  }

 private:
  fs::path file_;
  std::vector<std::string> order_;
  std::map<std::string, std::vector<Figure>> times_;
};

// The board's environment with C: mapped to `drive`, the C locale, and LISTWARD's phase times
// written to `phases`.
std::vector<std::string> Environment(const fs::path& drive, const fs::path& phases = {}) {
  std::vector<std::string> more = {"LC_ALL=C"};
  if (!phases.empty()) more.push_back("ZORV_PHASE_TIMES=" + phases.string());
  return bench::BoardEnvironment(drive, more);
}

Figure Start(std::vector<std::string> words, const fs::path& cwd, const fs::path& drive, const fs::path& phases = {}) {
  return bench::Start(std::move(words), cwd, Environment(drive, phases));
}

std::string DirectoryName(int d) {
  char name[16];
  std::snprintf(name, sizeof name, "D%03d", d % 1000);
  return name;
}

std::string Thousands(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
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

// root/C/BENCH/Dnnn with `files` files in all over `directories`, unique names, sizes up to 4 MB
// (sparse) and dates over some years; root/C/ZORV with the configuration.
void Generate(const fs::path& root, int files, int directories) {
  const fs::path area = root / "C" / "BENCH";
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  std::ofstream(zorv / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "FILESPEC C:\\BENCH\\*.* /S\r\n";
  std::unordered_set<std::string> used;
  std::uint64_t serial = 0;
  const auto epoch = fs::file_time_type::clock::now();
  for (int d = 0; d < directories; ++d) {
    const fs::path dir = area / DirectoryName(d);
    fs::create_directories(dir);
    const int here = files / directories + (d < files % directories ? 1 : 0);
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
// floor is find | sort over the tree and sort over each list. New files fill the tree up to
// `total` files. The lists are put back as generated before each run.

std::string FmsEntry(const std::string& name, std::uint64_t size, std::uint64_t n) {
  char date[16];
  const int year = static_cast<int>(Mix(n ^ 0x1234) % 30 + 90) % 100;
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", static_cast<int>(Mix(n) % 12 + 1),
                static_cast<int>(Mix(n ^ 7) % 28 + 1), year);
  return fms::testing::Entry(name, std::to_string(size % 10'000'000), date, "Generated entry " + std::to_string(n), "001");
}

std::string FmsExtended(std::uint64_t n, int k) {
  return fms::testing::Marked("  Extended line " + std::to_string(k) + " of entry " + std::to_string(n), false);
}

// root/C/AREA/Dnnn, root/C/ZORV/ONE.DIR and TWO.DIR (and their pristine copies), the configuration
// with each list's index (FMSINDEX) and the alphabetical listing (FMSALPHA).
int GenerateLists(const fs::path& root, int entries, int total, int directories) {
  const fs::path area = root / "C" / "AREA";
  const fs::path zorv = root / "C" / "ZORV";
  fs::create_directories(zorv);
  std::ofstream(zorv / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "FILESPEC C:\\AREA\\*.* /S\r\nFMSFILE C:\\ZORV\\ONE.DIR\r\nFMSFILE C:\\ZORV\\TWO.DIR\r\n"
         "FMSMISSING *MISSING*\r\nFMSINDEX\r\nFMSALPHA C:\\ZORV\\ALPHA.DIR\r\n";
  for (int d = 0; d < directories; ++d) fs::create_directories(area / DirectoryName(d));
  std::unordered_set<std::string> used;
  std::uint64_t serial = 1'000'000;
  int files = 0;
  auto file = [&](const std::string& name, std::uint64_t n) {
    const fs::path path = area / DirectoryName(static_cast<int>(Mix(n ^ 0x77) % directories)) / name;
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
  for (int i = 0; i < entries / 5 || files < total; ++i) {
    const std::uint64_t n = serial;
    file(fresh(), n);
  }
  return files;
}

// --- Descriptions from archives. A ZIP of a deflated FILE_ID.DIZ and a stored program, written
// byte by byte; root/C/AREA/Dnn with `count` of them, root/C/ZORV/FILES.ORG listing each under
// "\FMS TOP" with no description yet, and the configuration with or without FILEID.

std::string Deflated(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Diz(int i) {
  return "Archive " + std::to_string(i) + ": a generated package for the bench\r\n"
         "It carries a program and this description, whose further\r\n"
         "lines become extended lines of its entry in the list.\r\n";
}

std::string Package(int i) {
  const std::string diz = Diz(i);
  return platform::testing::Zip({platform::testing::ZipMember("FILE_ID.DIZ", Deflated(diz))
                                     .Method(8)
                                     .Unpacked(static_cast<std::uint32_t>(diz.size()))
                                     .Crc(platform::testing::Crc32(diz)),
                                 {"PROGRAM.EXE", std::string(2048, static_cast<char>(i & 0x7F))}});
}

void WriteArchivesConfig(const fs::path& root, bool fileid) {
  std::ofstream(root / "C" / "ZORV" / "LISTWARD.CFG", std::ios::binary)
      << "NAMEFILE C:\\ZORV\\FIDX.DEF\r\nLOCATIONFILE C:\\ZORV\\LIDX.DEF\r\nTABFILE C:\\ZORV\\FIDXT.DEF\r\n"
         "WORKDIR C:\\WORK\r\nFILESPEC C:\\AREA\\*.* /S\r\nFMSFILE C:\\ZORV\\FILES.DIR\r\n"
      << (fileid ? "FILEID FILE_ID.DIZ\r\n" : "");
}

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
    std::ofstream(dir / name, std::ios::binary) << Package(i);
    list << fms::testing::Entry(name, std::to_string(fs::file_size(dir / name)), "02-01-94", "<Description Unavailable>",
                            "001")
         << "\r\n";
  }
}

// One archive listed `copies` times (with FILEID on), or `copies` distinct text files listed
// once each (`distinct`), in one list under "\FMS TOP".
void GenerateDuplicates(const fs::path& root, int copies, bool distinct) {
  const fs::path zorv = root / "C" / "ZORV";
  const fs::path dir = root / "C" / "AREA" / "D00";
  fs::create_directories(zorv);
  fs::create_directories(dir);
  fs::create_directories(root / "C" / "WORK");
  std::ofstream list(zorv / "FILES.ORG", std::ios::binary);
  list << fms::testing::Marked("\\FMS TOP", false) << "\r\n";
  if (!distinct) std::ofstream(dir / "SAME.ZIP", std::ios::binary) << Package(1);
  for (int i = 0; i < copies; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "T%07d.TXT", i);
    const std::string listed = distinct ? name : "SAME.ZIP";
    if (distinct) std::ofstream(dir / name, std::ios::binary) << Diz(i);
    list << fms::testing::Entry(listed, std::to_string(fs::file_size(dir / listed)), "02-01-94",
                            "<Description Unavailable>", "001")
         << "\r\n";
  }
  WriteArchivesConfig(root, !distinct);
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

// A case of the form FILES/DIRS.
struct Shape {
  int files = 0;
  int directories = 200;
};

Shape ShapeOf(const std::string& word) {
  Shape shape;
  shape.files = std::atoi(word.c_str());
  if (const std::size_t slash = word.find('/'); slash != std::string::npos)
    shape.directories = std::max(1, std::atoi(word.c_str() + slash + 1));
  return shape;
}

std::string Find(const std::string& tree) { return "find '" + tree + "' -type f -printf '%f %s %T@\\n' | sort"; }

void IndexOnly(const fs::path& listward, Shape shape) {
  const fs::path root = bench::ScratchDirectory("lwindex-" + std::to_string(shape.files));
  Generate(root, shape.files, shape.directories);
  const fs::path drive = root / "C";
  const std::string tree = (drive / "BENCH").string();
  Phases phases(root / "PHASES.TXT");
  // A first run of each makes the index the timed runs replace, and warms the cache.
  Start({"/bin/sh", "-c", Find(tree)}, root, drive);
  Start({listward.string()}, drive / "ZORV", drive);
  std::vector<Figure> floors, runs;
  for (int r = 0; r < bench::Runs(); ++r) {
    floors.push_back(Start({"/bin/sh", "-c", Find(tree)}, root, drive));
    runs.push_back(Start({listward.string()}, drive / "ZORV", drive, phases.file()));
    phases.Gather();
  }
  std::error_code ec;
  const std::uintmax_t names = fs::file_size(drive / "ZORV" / "FIDX.DEF", ec) / 18;
  const Figure floor = bench::Median(floors);
  const Figure run = bench::Median(runs);
  bench::Row("LISTWARD index only, " + Thousands(shape.files) + " files/" + std::to_string(shape.directories) +
                 " dirs",
             run, &floor,
             "floor: find | sort" +
                 (names != static_cast<std::uintmax_t>(shape.files)
                      ? "; " + Thousands(static_cast<long long>(names)) + " files indexed (the FILESPEC table holds 9,999)"
                      : std::string()));
  phases.Rows();
  bench::Discard(root);
}

void FullRun(const fs::path& listward, Shape shape, int entries) {
  const fs::path root = bench::ScratchDirectory("lwfull-" + std::to_string(shape.files));
  const int files = GenerateLists(root, entries, shape.files, shape.directories);
  const fs::path drive = root / "C";
  const fs::path zorv = drive / "ZORV";
  const std::string tree = (drive / "AREA").string();
  const std::string floor_line = Find(tree) + "; sort '" + (zorv / "ONE.DIR").string() + "'; sort '" +
                                 (zorv / "TWO.DIR").string() + "'";
  const auto put_back = [&] {
    for (const char* list : {"ONE", "TWO"})
      fs::copy_file(zorv / (std::string(list) + ".ORG"), zorv / (std::string(list) + ".DIR"),
                    fs::copy_options::overwrite_existing);
  };
  Phases phases(root / "PHASES.TXT");
  put_back();
  Start({"/bin/sh", "-c", floor_line}, root, drive);
  Start({listward.string()}, zorv, drive);
  std::vector<Figure> floors, runs;
  bool complete = true;
  for (int r = 0; r < bench::Runs(); ++r) {
    put_back();
    floors.push_back(Start({"/bin/sh", "-c", floor_line}, root, drive));
    runs.push_back(Start({listward.string()}, zorv, drive, phases.file()));
    phases.Gather();
    // Every entry of the first list stays (labelled when deleted), new files join it.
    std::error_code ec;
    if (fs::file_size(zorv / "ONE.DIR", ec) < static_cast<std::uintmax_t>(entries) * 84) complete = false;
  }
  const Figure floor = bench::Median(floors);
  const Figure run = bench::Median(runs);
  bench::Row("LISTWARD full, " + Thousands(files) + " files/" + std::to_string(shape.directories) + " dirs, 2x" +
                 Thousands(entries) + " entries",
             run, &floor, "floor: find | sort, sort of each list" + std::string(complete ? "" : "; a list is short!"));
  phases.Rows();
  bench::Discard(root);
}

void Archives(const fs::path& listward, int count) {
  const fs::path root = bench::ScratchDirectory("lwarc-" + std::to_string(count));
  GenerateArchives(root, count);
  const fs::path drive = root / "C";
  const fs::path zorv = drive / "ZORV";
  const fs::path pkunzip = listward.parent_path() / "dos" / "PKUNZIP.EXE";
  Phases phases(root / "PHASES.TXT");
  std::vector<Figure> plain, described, bare;
  bool complete = true;
  for (int r = 0; r < bench::Runs(); ++r) {
    for (const bool fileid : {false, true}) {
      WriteArchivesConfig(root, fileid);
      fs::copy_file(zorv / "FILES.ORG", zorv / "FILES.DIR", fs::copy_options::overwrite_existing);
      (fileid ? described : plain).push_back(Start({listward.string()}, zorv, drive, fileid ? phases.file() : fs::path()));
      if (fileid) phases.Gather();
      if (fileid && Described(zorv / "FILES.DIR") != count) complete = false;
    }
    bare.push_back(Start({pkunzip.string()}, zorv, drive));
  }
  const Figure off = bench::Median(plain);
  const Figure on = bench::Median(described);
  char note[160];
  std::snprintf(note, sizeof note, "%.0f described/s (%.0f/s beside FILEID off); floor: FILEID off%s",
                1000.0 * count / on.ms, on.ms > off.ms ? 1000.0 * count / (on.ms - off.ms) : 0.0,
                complete ? "" : "; an archive is undescribed!");
  bench::Row("LISTWARD FILEID, " + Thousands(count) + " ZIPs, deflated FILE_ID.DIZ", on, &off, note);
  phases.Rows();
  Figure start = bench::Median(bare);
  start.exit_code = 0;  // its usage line ends with code 1
  char per[96];
  std::snprintf(per, sizeof per, "one start; %.0f starts/s", start.ms > 0 ? 1000.0 / start.ms : 0.0);
  bench::Row("PKUNZIP stand-in, bare start", start, nullptr, per);
  bench::Discard(root);
}

void Duplicates(const fs::path& listward, int copies) {
  const fs::path same = bench::ScratchDirectory("lwsame-" + std::to_string(copies));
  const fs::path distinct = bench::ScratchDirectory("lwdistinct-" + std::to_string(copies));
  GenerateDuplicates(same, copies, false);
  GenerateDuplicates(distinct, copies, true);
  std::vector<Figure> floors, runs;
  bool complete = true;
  for (int r = 0; r < bench::Runs(); ++r) {
    for (const fs::path& root : {distinct, same}) {
      const fs::path zorv = root / "C" / "ZORV";
      fs::copy_file(zorv / "FILES.ORG", zorv / "FILES.DIR", fs::copy_options::overwrite_existing);
      (root == same ? runs : floors).push_back(Start({listward.string()}, zorv, root / "C"));
    }
    // The copies of one entry leave one entry behind, described.
    if (Described(same / "C" / "ZORV" / "FILES.DIR") != 1) complete = false;
  }
  const Figure floor = bench::Median(floors);
  const Figure run = bench::Median(runs);
  bench::Row("LISTWARD FILEID, one ZIP listed " + Thousands(copies) + " times", run, &floor,
             "floor: " + Thousands(copies) + " distinct text files" + (complete ? "" : "; a copy is undescribed!"));
  bench::Discard(same);
  bench::Discard(distinct);
}

}  // namespace

int main(int argc, char** argv) {
  // Each word names the table the counts behind it are for.
  std::vector<Shape> index, full;
  std::vector<int> archives, duplicates;
  std::string table;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--heading-only") {
      bench::Heading();
      return 0;
    }
    if (word == "index" || word == "full" || word == "archives" || word == "duplicates") {
      table = word;
    } else if (table == "index") {
      index.push_back(ShapeOf(word));
    } else if (table == "full") {
      full.push_back(ShapeOf(word));
    } else if (table == "archives") {
      archives.push_back(std::atoi(word.c_str()));
    } else if (table == "duplicates") {
      duplicates.push_back(std::atoi(word.c_str()));
    } else {
      std::fprintf(stderr, "usage: listward_bench [index FILES/DIRS...] [full FILES/DIRS...] [archives N...] "
                           "[duplicates N...]\n");
      return 2;
    }
  }
  if (argc == 1) {
    index = {{10'000, 200}, {100'000, 200}, {300'000, 1000}};
    full = {{10'000, 200}, {100'000, 200}, {300'000, 1000}};
    archives = {2'000};
    duplicates = {2'000, 4'000, 8'000};
  }
  const fs::path listward = bench::Programs() / "listward";
  if (!fs::exists(listward)) {
    std::fprintf(stderr, "listward_bench: %s is not built\n", listward.c_str());
    return 1;
  }
  for (const Shape& shape : index) IndexOnly(listward, shape);
  for (const Shape& shape : full) FullRun(listward, shape, 20'000);
  // The largest case's memory must not be counted in a program started after it.
  if (!index.empty() || !full.empty()) {
    std::vector<Figure> trues;
    for (int r = 0; r < bench::Runs(); ++r) trues.push_back(bench::Start({"/bin/true"}, "/", {}));
    bench::Row("/bin/true after the largest case", bench::Median(trues), nullptr, "the launcher's own floor");
  }
  if (!archives.empty() || !duplicates.empty()) {
    if (!fs::exists(listward.parent_path() / "dos" / "PKUNZIP.EXE")) {
      std::fprintf(stderr, "listward_bench: the PKUNZIP stand-in is not built; no archive rows\n");
      return 1;
    }
  }
  for (int count : archives) Archives(listward, count);
  for (int copies : duplicates) Duplicates(listward, copies);
  return 0;
}
