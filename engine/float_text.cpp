/*
 * Formats doubles by letting snprintf do the rounding and then laying the digits out again. The
 * digits and the decimal exponent are cut from its output, trailing zeros go, and the exponent
 * picks plain or E notation. The separator is inserted only where a fraction follows.
 */
#include "engine/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ocr {

std::string FloatText(double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";  // either sign

  // %.14e rounds the magnitude to 15 significant digits: d.dddddddddddddde+XX.
  char buffer[32];
  // Taking the magnitude keeps a minus sign from shifting the fixed offsets below: first digit at
  // 0, fraction at 2, exponent at 17.
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 14);
  // This exponent already includes the rounding, so 999999999999999.9 becomes 1E15, not sixteen
  // plain digits.
  const int exponent = std::atoi(buffer + 17);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = value < 0 ? "-" : "";
  if (exponent >= -4 && exponent <= 14) {
    if (exponent < 0) {
      text += '0';
      text += decimalSeparator;
      // For 0.00123 the exponent is -3, giving two zeros before the digits 123.
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += digits;
    } else {
      const auto integerDigits = static_cast<std::size_t>(exponent + 1);
      if (digits.size() <= integerDigits) {
        text += digits;
        text.append(integerDigits - digits.size(), '0');
      } else {
        text.append(digits, 0, integerDigits);
        text += decimalSeparator;
        text.append(digits, integerDigits);
      }
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) {
      text += decimalSeparator;
      text.append(digits, 1);
    }
    text += 'E';
    if (exponent < 0) text += '-';
    text += std::to_string(std::abs(exponent));
  }
  return text;
}

std::string DecimalSeparatorOf(const std::locale& locale) {
  return std::string(1, std::use_facet<std::numpunct<char>>(locale).decimal_point());
}

std::string UserDecimalSeparator() {
  try {
    return DecimalSeparatorOf(std::locale(""));
  } catch (const std::runtime_error&) {
    return ".";
  }
}

std::string FloatText(double value) {
  // Looked up once, on the first call; a later change of locale is not noticed.
  static const std::string separator = UserDecimalSeparator();
  return FloatText(value, separator);
}

}  // namespace ocr
