// glyph-perceptron-cli: see HelpText() in options.cpp, or run with --help.

#include <clocale>
#include <iostream>

#include "companion/companion.h"

int main(int argc, char** argv) {
  // The system's reasons in the user's language; numbers in JSON stay
  // locale-free (the bias texts take the regional separator on their own).
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  try {
    const auto options =
        ocr::companion::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    return ocr::companion::Run(options, std::cout, std::cerr);
  } catch (const std::invalid_argument& error) {
    std::cerr << "glyph-perceptron-cli: " << error.what() << "\nПопробуйте --help.\n";
    return ocr::companion::kExitUsage;
  }
}
