#pragma once

// One run of the companion with its arguments, its two streams kept.

#include <sstream>
#include <string>
#include <vector>

#include "companion/companion.h"

namespace ocr::companion::runs {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

inline Outcome RunWith(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = Run(ParseArguments(arguments), out, err);
  return {status, out.str(), err.str()};
}

}  // namespace ocr::companion::runs
