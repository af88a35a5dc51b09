// glyph-perceptron-cli: see HelpText() in companion.cpp, or run with --help.

#include <iostream>

#include "tools/companion.h"

int main(int argc, char** argv) {
  try {
    const auto options =
        ocr::companion::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    return ocr::companion::Run(options, std::cout, std::cerr);
  } catch (const std::invalid_argument& error) {
    std::cerr << "glyph-perceptron-cli: " << error.what() << "\nTry --help.\n";
    return 2;
  }
}
