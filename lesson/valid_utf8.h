#pragma once

#include <string>
#include <string_view>

namespace ocr {

// Valid UTF-8 always, for JSON: a byte that is no part of a valid sequence
// (a file name in another encoding) is written as the four characters \xHH.
std::string ValidUtf8(std::string_view text);

// The same, with every control character (C0, DEL, C1) written as \xHH or
// \u00HH as well: a text from a file or a name that can neither break a
// line nor steer a terminal.
std::string PrintableText(std::string_view text);

}  // namespace ocr
