// What the fuzz targets share: the one board a fuzzing process keeps, an input cut into the
// files a run reads, and the line drawn between the suite's own failures and a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/board.h"

namespace zorv_fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input that feeds several files: its bytes cut at each kPartMark, the last part
// taking the rest (marks and all); parts the input does not reach are empty.
inline constexpr std::string_view kPartMark = "\n=====\n";
std::vector<std::string> Parts(std::string_view bytes, std::size_t count);

// The blank-separated words of a text, as a command tail is cut into arguments.
std::vector<std::string> Words(std::string_view text);

// The process's one board (drive C:, working directory C:\ZORV), emptied of what the last input
// left and given a new machine.
platform::testing::TestBoard& FreshBoard();

// Reports a fault the suite must never show (an exception outside its failure types) and ends the
// process, so that the fuzzer saves the input and the replay fails on it.
[[noreturn]] void Crash(std::string_view what, std::string_view detail);

// Runs one input's work. A std::runtime_error (DosFailure, a program's Stop, NoMoreInput ...) is
// how the suite reports a failure and ends the input quietly; a logic error (out_of_range,
// length_error, invalid_argument ...), bad_alloc or any other exception is a crash. A target
// catches its program's own non-standard failure types (LISTWARD's RunAborted ...) inside `work`.
template <class Work>
int Guarded(Work&& work) {
  try {
    work();
  } catch (const std::logic_error& e) {
    Crash("std::logic_error", e.what());
  } catch (const std::bad_alloc& e) {
    Crash("std::bad_alloc", e.what());
  } catch (const std::runtime_error&) {
  } catch (const std::exception& e) {
    Crash("std::exception", e.what());
  } catch (...) {
    Crash("an exception of no standard type", "");
  }
  return 0;
}

}  // namespace zorv_fuzz

// libFuzzer's entry point, defined once by each target.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
