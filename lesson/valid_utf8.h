#pragma once

#include <string>
#include <string_view>

namespace ocr {

// Valid UTF-8 always, for JSON: a byte that is no part of a valid sequence
// (a file name in another encoding) is written as the four characters \xHH.
std::string ValidUtf8(std::string_view text);

}  // namespace ocr
