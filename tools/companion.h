#pragma once

// The command-line companion: the window's training run and recognition
// without the window, for scripts and for grading a folder of drawings.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ocr::companion {

struct Options {
  std::optional<std::uint64_t> seed;  // none: seeded from the clock, as the program
  int presetPosition = 0;             // 0 for "0.2", 1 for "0.7"
  std::string directory = ".";
  std::optional<std::string> userTemplate;  // the tenth template's name
  std::optional<std::string> dumpState;
  bool json = false;
  bool help = false;
  std::vector<std::string> drawings;
};

// Throws std::invalid_argument with a message for the user.
Options ParseArguments(const std::vector<std::string>& arguments);

std::string HelpText();

// 0 when everything was read, 1 when a file could not be read or written.
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace ocr::companion
