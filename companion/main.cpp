// glyph-perceptron-cli: see HelpText() in options.cpp, or run with --help.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "companion/companion.h"
#include "lesson/valid_utf8.h"
#include "templates/user_folder.h"

int main(int argc, char** argv) {
  // The system's reasons in the user's language; numbers in JSON stay
  // locale-free (the bias texts take the regional separator on their own).
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  try {
    auto options = ocr::companion::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    const bool readsTemplates =
        !options.loadState || options.noise ||
        options.noisyCopies.value_or(options.LearnsFromExamples() ? ocr::CourseSettings{}.copies
                                                                  : 0) > 0;
    if (!options.directory && readsTemplates && !options.help && !options.version) {
      // Installed as bin/ beside share/glyph-perceptron/templates.
      std::error_code error;
      const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
      options.directory = ocr::companion::DefaultTemplateFolder(
          std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
          ocr::InstalledTemplateFolder(program.parent_path()).string());
      std::cerr << "glyph-perceptron-cli: эталоны из папки "
                << ocr::PrintableText(*options.directory) << '\n';
    }
    return ocr::companion::Run(options, std::cout, std::cerr);
  } catch (const std::invalid_argument& error) {
    std::cerr << "glyph-perceptron-cli: " << error.what() << "\nПопробуйте --help.\n";
    return ocr::companion::kExitUsage;
  }
}
