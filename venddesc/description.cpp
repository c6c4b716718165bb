/*
 * Wraps a product description into lines and picks the description that suits a line limit.
 * WrapNext is given a text once and is then called for each further line, the Wrapper keeping the
 * place between calls. ChooseDescription drives that same Wrapper, first to count lines and then
 * to give them. The Wrapper holds only a view, so the text must outlive the wrap.
 */
#include "venddesc/description.h"

namespace venddesc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool Wrapper::AtEnd(std::size_t place) const {
  return place >= text_.size() || text_[place] == '\0' || text_[place] == '\x1A';
}

bool Wrapper::SkipBlanks(std::size_t& place) const {
  bool carriage_return = false;
  while (place < text_.size() && IsBlank(text_[place])) {
    if (text_[place] == '\r') {
      // The second CR is left unread, so WrapNext finds it with its LF and gives the empty line.
      if (carriage_return) return true;
      carriage_return = true;
    }
    ++place;
  }
  return false;
}

std::optional<std::string> Wrapper::WrapNext(std::optional<std::string_view> text, int width) {
  if (text) {
    text_ = *text;
    place_ = 0;
  }
  // Every line takes at least one character, so no width makes the wrap stand still.
  const std::size_t limit = width < 1 ? 1 : static_cast<std::size_t>(width);
  if (AtEnd(place_)) return std::nullopt;
  if (text_[place_] == '\r' && place_ + 1 < text_.size() && text_[place_ + 1] == '\n') {
    place_ += 2;
    return std::string();
  }

  std::string line;
  // The last place the line may end: its length there and where the next line then begins.
  std::optional<std::size_t> break_length;
  std::size_t break_resume = 0;
  while (!AtEnd(place_) && line.size() < limit) {
    const char c = text_[place_];
    if (IsBlank(c)) {
      line += ' ';
      const bool paragraph = SkipBlanks(place_);
      break_length = line.size();
      break_resume = place_;
      if (paragraph) return line;
    } else {
      line += c;
      ++place_;
      if (c == '-') {
        break_length = line.size();
        break_resume = place_;
      }
    }
  }
  // The rest of the text fitted, so the line is given whole, not cut back to its last break.
  if (AtEnd(place_)) return line;

  // The line is full.
  if (IsBlank(text_[place_])) {
    SkipBlanks(place_);
  } else if (break_length) {
    line.resize(*break_length);
    place_ = break_resume;
  }
  return line;
}

std::optional<std::string> ChooseDescription(Wrapper& wrapper, const VendRecord& record, int choice,
                                             int line_limit, int width, bool first) {
  if (!first) return wrapper.WrapNext(std::nullopt, width);
  const int limit = line_limit <= 0 ? kUnlimitedLines : line_limit;

  int chosen = choice;
  if (choice == 0) {
    chosen = 1;
    for (int number = 6; number >= 1; --number) {
      const std::string_view text = record.description(number);
      if (text.empty()) continue;
      int lines = 0;
      // Counting stops at one line over the limit, which is enough to rule the text out.
      for (auto line = wrapper.WrapNext(text, width); line && lines <= limit;
           line = wrapper.WrapNext(std::nullopt, width))
        ++lines;
      if (lines <= limit) {
        chosen = number;
        break;
      }
    }
  }
  // The count has used up the wrapper, so the chosen text is started afresh.
  return wrapper.WrapNext(record.description(chosen), width);
}

}  // namespace venddesc
