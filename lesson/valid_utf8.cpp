/*
 * Copies text while writing the bytes that may not pass as ASCII escapes. Both public functions
 * run the same loop, which measures the valid sequence at each position and then copies it whole
 * or escapes it. They differ only in whether control characters are escaped too.
 */
#include "lesson/valid_utf8.h"

namespace ocr {
namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length test comes first, so a sequence cut off by the end of the text gives 0 before its
  // missing bytes are read.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void AppendEscaped(std::string& out, const char* prefix, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.append(prefix).push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0xF]);
}

std::string Cleaned(std::string_view text, bool controlsToo) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    if (length == 0 || (controlsToo && (b < 0x20 || b == 0x7F))) {
      AppendEscaped(out, "\\x", b);
      // Only one byte is passed over, so a good character after a broken lead survives: E2 41
      // becomes \xE2A.
      ++i;
    } else if (controlsToo && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      AppendEscaped(out, "\\u00", static_cast<unsigned char>(text[i + 1]));  // U+0080..U+009F
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text) { return Cleaned(text, false); }

std::string PrintableText(std::string_view text) { return Cleaned(text, true); }

}  // namespace ocr
