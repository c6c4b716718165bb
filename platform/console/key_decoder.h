// Terminal input to BIOS keys. The terminal sends bytes: plain characters, control codes, UTF-8
// and escape sequences for the keys that have no character. The decoder turns them into the
// (character, scan code) pairs the PC keyboard gave, and swallows whatever it does not know.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace platform::console {

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscTimeout{50};

  void Feed(std::string_view bytes);
  std::optional<Key> Next();
  bool has_key() const { return !out_.empty(); }
  // A sequence has begun and waits for its rest (ESC, CSI, SS3, a UTF-8 character).
  bool pending() const { return !seq_.empty(); }
  // The rest did not come in time: a lone ESC is the Esc key, a cut UTF-8 character its bytes
  // as CP437, a cut escape sequence nothing.
  void Expire();

 private:
  void Byte(unsigned char b);
  void Plain(unsigned char b);
  void Escape(unsigned char b);
  void Csi(std::string_view body, unsigned char final);
  void Ss3(std::string_view body, unsigned char final);
  void Utf8(unsigned char b);
  void Emit(Key k) { out_.push_back(k); }

  std::deque<Key> out_;
  std::string seq_;
};

// Every key in `bytes`, as if the input then paused (a trailing ESC is the Esc key).
std::vector<Key> DecodeKeys(std::string_view bytes);

}  // namespace platform::console
