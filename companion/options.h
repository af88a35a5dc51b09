#pragma once

// The companion's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lesson/example_course.h"

namespace ocr::companion {

// Exit statuses.
inline constexpr int kExitOk = 0;
// A drawing could not be read, or the state could not be written; the
// other drawings were graded.
inline constexpr int kExitFileFailed = 1;
// The command line is wrong.
inline constexpr int kExitUsage = 2;
// The training run could not complete, or the state to start from was
// refused: nothing was graded.
inline constexpr int kExitNotTrained = 3;

// The most passes over the examples and noisy copies of a template a run takes.
inline constexpr int kMaxExamplePasses = 10000;
inline constexpr int kMaxNoisyCopies = 10000;

struct Options {
  std::optional<std::uint64_t> seed;        // none: seeded from the clock, as the program
  int presetPosition = 0;                   // 0 for "0.2", 1 for "0.7"
  std::optional<std::string> directory;     // none: DefaultTemplateFolder()
  std::optional<std::string> userTemplate;  // the tenth template's name
  std::optional<std::string> dumpState;
  std::optional<std::string> loadState;
  std::optional<std::string> meant;  // the template every drawing was meant as
  bool json = false;
  bool csv = false;
  bool noise = false;  // run the noise test after training or loading
  NoiseLevels noiseLevels = kCoarseNoiseLevels;
  // Learning from examples, after the training or loading above.
  std::vector<std::string> trainOn;  // folders of drawings by character
  std::vector<std::string> testOn;   // folders kept apart for testing
  // Or a share of the examples kept apart; none given: the course's
  // default share, unless there are folders to test on.
  std::optional<double> testShare;
  int passes = kDefaultExamplePasses;
  // Of each template, as examples; none given: the course's default, with
  // folders to train on.
  std::optional<int> noisyCopies;
  double flipShare = CourseSettings{}.flippedPercent / 100.0;  // of their pixels
  bool fresh = false;                                          // from weights drawn afresh
  // How drawings are prepared for the rule; none: as a new lesson prepares
  // them (or as the loaded network says).
  std::optional<Preparation> input;
  bool averaged = false;  // the run over examples leaves its average
  bool compare = false;   // every preparation, with and without averaging, side by side
  bool LearnsFromExamples() const { return !trainOn.empty() || noisyCopies.value_or(0) > 0; }
  bool help = false;
  bool version = false;
  std::vector<std::string> drawings;
};

// The templates a run reads when --dir is not given: the user's own folder,
// where the program keeps them, when it exists, else the installed ones.
// Either variable may be null.
std::string DefaultTemplateFolder(const char* xdgDataHome, const char* home,
                                  const std::string& installed);

// Throws std::invalid_argument with a message for the user.
Options ParseArguments(const std::vector<std::string>& arguments);

// Every long option the parser takes, as typed: "--seed", ...
std::vector<std::string> OptionNames();
std::string HelpText();
std::string VersionText();

}  // namespace ocr::companion
