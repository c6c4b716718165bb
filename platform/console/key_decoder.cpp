#include "platform/console/key_decoder.h"

#include <array>
#include <cctype>

#include "platform/cp437.h"

namespace platform::console {
namespace keys {
namespace {

// Scan codes of the US keyboard for the ASCII characters, shifted forms included.
constexpr std::array<std::uint8_t, 128> kScan = [] {
  std::array<std::uint8_t, 128> t{};
  auto set = [&t](std::string_view chars, std::uint8_t first) {
    for (char c : chars) t[static_cast<unsigned char>(c)] = first++;
  };
  set("1234567890-=", 0x02);
  set("!@#$%^&*()_+", 0x02);
  set("qwertyuiop[]", 0x10);
  set("QWERTYUIOP{}", 0x10);
  set("asdfghjkl;'`", 0x1E);
  set("ASDFGHJKL:\"~", 0x1E);
  set("zxcvbnm,./", 0x2C);
  set("ZXCVBNM<>?", 0x2C);
  t['\\'] = t['|'] = 0x2B;
  t[' '] = 0x39;
  t[8] = 0x0E;
  t[9] = 0x0F;
  t[13] = 0x1C;
  t[27] = 0x01;
  t[0x7F] = 0x0E;
  // The Ctrl forms keep the scan code of their letter.
  for (int c = 1; c <= 26; ++c)
    if (c != 8 && c != 9 && c != 13) t[c] = t['a' + c - 1];
  t[0x1C] = 0x2B;
  t[0x1D] = 0x1B;
  t[0x1E] = 0x07;
  t[0x1F] = 0x0C;
  t[0x0A] = 0x1C;  // Ctrl-Enter
  return t;
}();

}  // namespace

Key F(int n) {
  if (n >= 1 && n <= 10) return Key{0, static_cast<std::uint8_t>(0x3A + n)};
  if (n == 11) return Key{0, 0x85};
  if (n == 12) return Key{0, 0x86};
  return Key{0, 0};
}

Key Char(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x80) return Key{b, 0};
  return Key{b, kScan[b]};
}

Key Ctrl(char letter) {
  const auto up = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
  if (up < 'A' || up > 'Z') return Key{0, 0};
  return Key{static_cast<std::uint8_t>(up - '@'), kScan[up]};
}

Key Alt(char letter) {
  const auto b = static_cast<unsigned char>(letter);
  if (std::isalpha(b)) return Key{0, kScan[b]};
  if (b >= '1' && b <= '9') return Key{0, static_cast<std::uint8_t>(0x78 + (b - '1'))};
  if (b == '0') return Key{0, 0x81};
  if (b == '-') return Key{0, 0x82};
  if (b == '=') return Key{0, 0x83};
  return Key{0, 0};
}

}  // namespace keys

namespace {

enum Mod { kPlainMod, kShiftMod, kAltMod, kCtrlMod };

// The xterm modifier parameter (1 + shift 1 + alt 2 + ctrl 4), Ctrl winning as on the PC.
Mod ModOf(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  if (bits & 4) return kCtrlMod;
  if (bits & 2) return kAltMod;
  if (bits & 1) return kShiftMod;
  return kPlainMod;
}

// A navigation key with its Ctrl and Alt forms (enhanced keyboard scan codes).
struct Nav {
  std::uint8_t plain, ctrl, alt;
};
constexpr Nav kNavUp{0x48, 0x8D, 0x98}, kNavDown{0x50, 0x91, 0xA0}, kNavRight{0x4D, 0x74, 0x9D},
    kNavLeft{0x4B, 0x73, 0x9B}, kNavHome{0x47, 0x77, 0x97}, kNavEnd{0x4F, 0x75, 0x9F},
    kNavPgUp{0x49, 0x84, 0x99}, kNavPgDn{0x51, 0x76, 0xA1}, kNavIns{0x52, 0x92, 0xA2},
    kNavDel{0x53, 0x93, 0xA3};

Key NavKey(Nav n, Mod m) {
  return Key{0, m == kCtrlMod ? n.ctrl : m == kAltMod ? n.alt : n.plain};
}

Key FKey(int n, Mod m) {
  if (n < 1 || n > 12) return Key{0, 0};
  if (n <= 10) {
    const std::uint8_t base = m == kShiftMod ? 0x54 : m == kCtrlMod ? 0x5E : m == kAltMod ? 0x68 : 0x3B;
    return Key{0, static_cast<std::uint8_t>(base + n - 1)};
  }
  const std::uint8_t base = m == kShiftMod ? 0x87 : m == kCtrlMod ? 0x89 : m == kAltMod ? 0x8B : 0x85;
  return Key{0, static_cast<std::uint8_t>(base + n - 11)};
}

// Numbers of a parameter string "1;5"; an empty field is 0. False for private forms ("?", "<").
bool Params(std::string_view body, std::vector<int>& out) {
  out.clear();
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      out.push_back(value);
      value = 0;
      any = true;
    } else {
      return false;  // private parameters, sub-parameters or intermediates: not a key we know
    }
  }
  if (any) out.push_back(value);
  return true;
}

// The key of a final letter shared by CSI and SS3 (cursor keys, Home/End, F1-F4), or none.
std::optional<Key> LetterKey(unsigned char final, Mod m) {
  switch (final) {
    case 'A': return NavKey(kNavUp, m);
    case 'B': return NavKey(kNavDown, m);
    case 'C': return NavKey(kNavRight, m);
    case 'D': return NavKey(kNavLeft, m);
    case 'H': return NavKey(kNavHome, m);
    case 'F': return NavKey(kNavEnd, m);
    case 'P': return FKey(1, m);
    case 'Q': return FKey(2, m);
    case 'R': return FKey(3, m);
    case 'S': return FKey(4, m);
    default: return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<unsigned char>(c));
}

std::optional<Key> KeyDecoder::Next() {
  if (out_.empty()) return std::nullopt;
  Key k = out_.front();
  out_.pop_front();
  return k;
}

void KeyDecoder::Expire() {
  if (seq_ == "\x1b") {
    Emit(keys::kEsc);
  } else if (!seq_.empty() && static_cast<unsigned char>(seq_[0]) >= 0x80) {
    for (char c : seq_) Emit(Key{static_cast<std::uint8_t>(c), 0});
  }
  seq_.clear();
}

void KeyDecoder::Byte(unsigned char b) {
  if (seq_.empty()) {
    if (b == 0x1B) {
      seq_.assign(1, '\x1b');
    } else if (b >= 0xC2 && b <= 0xF4) {
      seq_.assign(1, static_cast<char>(b));
    } else if (b >= 0x80) {
      Emit(Key{b, 0});  // not the start of a UTF-8 character: a CP437 byte
    } else {
      Plain(b);
    }
  } else if (seq_[0] == '\x1b') {
    Escape(b);
  } else {
    Utf8(b);
  }
}

void KeyDecoder::Plain(unsigned char b) {
  switch (b) {
    case 0x00: Emit(Key{0, 0x03}); break;       // Ctrl-@
    case 0x03: Emit(keys::kEsc); break;         // Ctrl-C from a terminal that passes it on as a byte
    case 0x08: case 0x7F: Emit(keys::kBackspace); break;
    case 0x09: Emit(keys::kTab); break;
    case 0x0A: case 0x0D: Emit(keys::kEnter); break;
    default: Emit(keys::Char(static_cast<char>(b))); break;
  }
}

void KeyDecoder::Escape(unsigned char b) {
  // Longer than any key's sequence: the rest is swallowed up to its final byte all the same.
  constexpr std::size_t kMaxSequence = 64;
  if (seq_.size() == 1) {
    if (b == '[' || b == 'O') {
      seq_ += static_cast<char>(b);
    } else if (b == 0x1B) {
      Emit(keys::kEsc);  // the first ESC stood alone; the second begins anew
    } else if (std::isalnum(b)) {
      seq_.clear();
      Emit(keys::Alt(static_cast<char>(b)));
    } else {
      seq_.clear();
      Emit(keys::kEsc);
      Byte(b);
    }
    return;
  }
  const bool csi = seq_[1] == '[';
  if (csi && seq_.size() == 3 && seq_[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A .. E.
    seq_.clear();
    if (b >= 'A' && b <= 'E') Emit(FKey(b - 'A' + 1, kPlainMod));
    else if (b < 0x20 || b >= 0x7F) Byte(b);
    return;
  }
  // rxvt ends its Shift forms of the navigation keys with '$', which is otherwise an
  // intermediate byte: after a number alone it ends the sequence.
  const bool rxvt_shift = csi && b == '$' && seq_.size() > 2 &&
                          seq_.find_first_not_of("0123456789", 2) == std::string::npos;
  if (b >= 0x20 && b <= 0x3F && !rxvt_shift) {
    if (seq_.size() < kMaxSequence) seq_ += static_cast<char>(b);
    return;
  }
  if ((b >= 0x40 && b <= 0x7E) || rxvt_shift) {
    if (csi && seq_.size() == 2 && b == '[') {
      seq_ += '[';
      return;
    }
    const std::string body = seq_.substr(2);
    seq_.clear();
    if (body.size() + 2 >= kMaxSequence) return;
    if (csi) Csi(body, b);
    else Ss3(body, b);
    return;
  }
  // A control or non-ASCII byte cannot be inside a sequence: what came so far is dropped and
  // the byte counts on its own.
  seq_.clear();
  Byte(b);
}

void KeyDecoder::Csi(std::string_view body, unsigned char final) {
  std::vector<int> p;
  if (!Params(body, p)) return;
  const Mod m = p.size() >= 2 ? ModOf(p[1]) : kPlainMod;
  if (final == 'Z') {
    Emit(keys::kShiftTab);
    return;
  }
  // rxvt: Shift-arrows as CSI a-d; the navigation keys end in '$' with Shift, '^' with Ctrl.
  if (final >= 'a' && final <= 'd' && p.empty()) {
    if (auto k = LetterKey(static_cast<unsigned char>(final - 'a' + 'A'), kPlainMod)) Emit(*k);
    return;
  }
  if ((final == '^' || final == '$') && p.size() == 1) {
    Csi(std::to_string(p[0]) + (final == '^' ? ";5" : ";2"), '~');
    return;
  }
  if (final == '~') {
    if (p.empty()) return;
    switch (p[0]) {
      case 1: case 7: Emit(NavKey(kNavHome, m)); return;
      case 2: Emit(NavKey(kNavIns, m)); return;
      case 3: Emit(NavKey(kNavDel, m)); return;
      case 4: case 8: Emit(NavKey(kNavEnd, m)); return;
      case 5: Emit(NavKey(kNavPgUp, m)); return;
      case 6: Emit(NavKey(kNavPgDn, m)); return;
      case 11: case 12: case 13: case 14: case 15: Emit(FKey(p[0] - 10, m)); return;
      case 17: case 18: case 19: case 20: case 21: Emit(FKey(p[0] - 11, m)); return;
      case 23: case 24: Emit(FKey(p[0] - 12, m)); return;
      default: return;
    }
  }
  if (auto k = LetterKey(final, m)) Emit(*k);
}

void KeyDecoder::Ss3(std::string_view body, unsigned char final) {
  std::vector<int> p;
  if (!Params(body, p)) return;
  const Mod m = p.empty() ? kPlainMod : ModOf(p.back());
  if (auto k = LetterKey(final, m)) {
    Emit(*k);
    return;
  }
  // rxvt's Ctrl-arrows.
  if (final >= 'a' && final <= 'd') {
    if (auto k = LetterKey(static_cast<unsigned char>(final - 'a' + 'A'), kCtrlMod)) Emit(*k);
    return;
  }
  // The keypad in application mode.
  if (final == 'M') Emit(keys::kEnter);
  else if (final >= 'p' && final <= 'y') Emit(keys::Char(static_cast<char>('0' + final - 'p')));
  else if (final == 'j') Emit(keys::Char('*'));
  else if (final == 'k') Emit(keys::Char('+'));
  else if (final == 'l') Emit(keys::Char(','));
  else if (final == 'm') Emit(keys::Char('-'));
  else if (final == 'n') Emit(keys::Char('.'));
  else if (final == 'o') Emit(keys::Char('/'));
  else if (final == 'X') Emit(keys::Char('='));
}

void KeyDecoder::Utf8(unsigned char b) {
  const auto lead = static_cast<unsigned char>(seq_[0]);
  const std::size_t need = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if ((b & 0xC0) != 0x80) {
    Expire();  // a cut character: its bytes as CP437
    Byte(b);
    return;
  }
  seq_ += static_cast<char>(b);
  if (seq_.size() < need) return;
  const std::string one = Utf8ToCp437(seq_);
  seq_.clear();
  // A character with no CP437 form is not typed at all (Utf8ToCp437 gives '?' for it); a
  // malformed one (overlong, surrogate) comes back as its own bytes.
  if (one == "?") return;
  for (char c : one) Emit(Key{static_cast<std::uint8_t>(c), 0});
}

std::vector<Key> DecodeKeys(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes);
  d.Expire();
  std::vector<Key> keys;
  while (auto k = d.Next()) keys.push_back(*k);
  return keys;
}

}  // namespace platform::console
