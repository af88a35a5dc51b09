#pragma once

#include <memory>
#include <ostream>

#include "companion/grading.h"

namespace ocr::companion {

// The biases as the bias grid shows them, then for each drawing its outputs
// and result lines as the window shows them, tab-separated.
std::unique_ptr<Report> TextReport(std::ostream& out);

}  // namespace ocr::companion
