#pragma once

// The command-line companion: the window's lesson without the window, for
// scripts and for grading a folder of drawings.

#include <ostream>

#include "companion/options.h"

namespace ocr::companion {

// One of the exit statuses of options.h.
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace ocr::companion
