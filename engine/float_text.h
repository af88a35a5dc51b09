#pragma once

// Doubles as the user sees them: up to 15 significant digits, plain notation
// for decimal exponents -4..14 and E notation outside, no thousands separator.

#include <locale>
#include <string>
#include <string_view>

namespace ocr {

std::string FloatText(double value, std::string_view decimalSeparator);

// With the decimal separator of the user's regional settings.
std::string FloatText(double value);

std::string DecimalSeparatorOf(const std::locale& locale);

// The separator of the environment's locale, "." where it names none that
// this system knows.
std::string UserDecimalSeparator();

}  // namespace ocr
