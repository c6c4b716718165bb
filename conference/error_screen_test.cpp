/*
 * Checks the sound effects and the error screen through what the test board recorded: the
 * speaker's tones, the screen snapshots, the clock and the text on stderr. Each case builds a new
 * board and session, so the logs hold only that case's output. A test of the error screen scripts
 * a key beforehand, because ErrorScreen waits for one before it clears the screen and returns the
 * exit code.
 */
#include "conference/error_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conference/forumist_fixture.h"
#include "conference/sounds.h"

namespace forumist {
namespace {

using namespace forumist::testing;

// Reduces the speaker log to its frequencies in the order played; lengths and pauses are left to
// the timing test.
std::vector<int> Tones(TestBoard& board) {
  std::vector<int> hz;
  for (const platform::console::Tone& t : board.screen().speaker_log()) hz.push_back(t.hz);
  return hz;
}

TEST(ForumistSounds, ThePatterns) {
  // Lists the tones of a sweep with both ends included, upwards or downwards by the sign of the
  // step, and repeats the whole sweep `times` times: 1500 to 3000 by 100 is 16 tones, ten times
  // over 160.
  auto range = [](int from, int to, int step, int times = 1) {
    std::vector<int> hz;
    for (int t = 0; t < times; ++t)
      for (int f = from; step > 0 ? f <= to : f >= to; f += step) hz.push_back(f);
    return hz;
  };
  std::vector<int> one = range(1000, 10000, 1000);
  // Effect 1 turns around above its first peak: up to 10000, then from 11000 down to 2000, 20
  // tones in all.
  const std::vector<int> down = range(11000, 2000, -1000);
  one.insert(one.end(), down.begin(), down.end());
  std::vector<int> five;
  for (int i = 0; i < 9; ++i) five.insert(five.end(), {400, 500});
  struct Case {
    int kind;
    std::vector<int> hz;
  };
  // Kinds 0 and 7 lie outside the effects 1 to 6 and must stay silent without an error.
  const Case cases[] = {
      {1, one},
      {2, range(1500, 3000, 100, 10)},
      {3, range(2000, 500, -150, 10)},
      {4, {37, 407, 777, 1147, 1517, 1887, 2257, 2627, 2997, 3367}},
      {5, five},
      {6, range(37, 100, 1)},
      {0, {}},
      {7, {}},
  };
  for (const Case& c : cases) {
    TestBoard board;
    Session session(board.machine());
    SoundEffect(session, c.kind);
    EXPECT_EQ(Tones(board), c.hz) << "kind " << c.kind;
    // One sound call: the terminal rings once for it.
    for (const platform::console::Tone& t : board.screen().speaker_log()) EXPECT_EQ(t.call, 1) << "kind " << c.kind;
  }
}

TEST(ForumistSounds, KeepTheirTime) {
  TestBoard board;
  Session session(board.machine());
  const std::int64_t start = board.clock().MonotonicMicros();
  SoundEffect(session, 5);
  // Nine chimes of half a tick, nine waits of 0.65 s and three of a second.
  const double seconds = 9 * 0.5 / 18.2 + 9 * 0.65 + 3;
  EXPECT_NEAR(static_cast<double>(board.clock().MonotonicMicros() - start) / 1e6, seconds, 1e-3);
}

TEST(ForumistSounds, StealthSilencesEffectsNotBeeps) {
  TestBoard board;
  Session session(board.machine());
  session.noisy = false;
  for (int kind = 1; kind <= 6; ++kind) SoundEffect(session, kind);
  EXPECT_TRUE(board.screen().speaker_log().empty());
  // The beep goes straight to the console and does not look at the noisy flag.
  session.console.Beep();
  EXPECT_EQ(Tones(board), std::vector<int>{800});
}

TEST(ForumistErrorScreen, TheCentredLine) {
  struct Case {
    int number;
    Place place;
    std::string line;
    std::string stderr_line;
  };
  // Number 13 has no text, so the place stands in for it. That text begins with a blank of its
  // own, which gives two blanks on the screen, while the line for stderr is trimmed and has one.
  const Case cases[] = {
      {53, Place::kLoad, " ERROR 53 FILE NOT ACCESSABLE", "FORUMIST: error 53 FILE NOT ACCESSABLE: what failed\n"},
      {9, Place::kLoad, " ERROR 9 SEGMENT OR STACK EXPIRED",
       "FORUMIST: error 9 SEGMENT OR STACK EXPIRED: what failed\n"},
      {13, Place::kSave, " ERROR 13  AT PGM-CTR 600", "FORUMIST: error 13 AT PGM-CTR 600: what failed\n"},
      {700, Place::kLoad, " ERROR 700 FILE EXCEEDS 32K", "FORUMIST: error 700 FILE EXCEEDS 32K: what failed\n"},
  };
  for (const Case& c : cases) {
    TestBoard board;
    Session session(board.machine());
    session.place = c.place;
    board.screen().Script({keys::Char('x')});
    EXPECT_EQ(ErrorScreen(session, c.number, "what failed"), kFailureExitCode);
    ASSERT_EQ(board.screen().snapshots().size(), 1u);
    const std::string row = board.screen().snapshots()[0][14];
    // The first line has 29 characters: 40 - 14 puts it at column 26, which is index 25 in the
    // row, as columns count from 1.
    const std::size_t column = 40 - c.line.size() / 2;
    EXPECT_EQ(row.substr(column - 1, c.line.size()), c.line) << c.number;
    // The box at rows 14-16 and columns 20-60, in a white-on-red window.
    EXPECT_EQ(row[19], '\xB3') << c.number;
    EXPECT_EQ(row[59], '\xB3') << c.number;
    // Afterwards the screen is cleared in grey on black.
    EXPECT_EQ(Row(board, 15), "");
    EXPECT_EQ(board.machine().console().attribute(), 0x07);
    // The exit message is looked for on stderr only after the console has shut down.
    board.machine().console().Shutdown();
    EXPECT_EQ(board.screen().stderr_text(), c.stderr_line);
  }
}

TEST(ForumistErrorScreen, SoundsOnlyInNoisyMode) {
  for (bool noisy : {true, false}) {
    TestBoard board;
    Session session(board.machine());
    session.noisy = noisy;
    board.screen().Script({keys::kEnter});
    ErrorScreen(session, 53, "x");
    // The error screen plays effect 2, whose ten sweeps of 16 tones make 160.
    EXPECT_EQ(board.screen().speaker_log().size(), noisy ? 160u : 0u);
  }
}

TEST(ForumistErrorScreen, DosErrorsAndTheirNumbers) {
  struct Case {
    platform::dos::Error code;
    int number;
  };
  // Code 99 is not in the table and falls back to 51, which has no text, so the error screen shows
  // the place instead.
  const Case cases[] = {{2, 53},  {3, 76},  {4, 67},  {5, 75},  {15, 68}, {17, 74}, {19, 70},
                        {21, 71}, {29, 25}, {30, 57}, {32, 70}, {39, 61}, {80, 58}, {99, 51}};
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.code), c.number) << c.code;
  EXPECT_EQ(ErrorText(kInternalError), "");
  EXPECT_EQ(ErrorText(76), "PATH NOT FOUND");
}

}  // namespace
}  // namespace forumist
