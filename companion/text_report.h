#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "companion/grading.h"

namespace ocr::companion {

// The biases as the bias grid shows them, then for each drawing its outputs
// and result lines as the window shows them, tab-separated.
std::unique_ptr<Report> TextReport(std::ostream& out);

// Cells joined by tabs, each made printable (a name or path from a file must
// not forge a line or steer the terminal).
std::string Tabbed(const std::vector<std::string>& cells);

}  // namespace ocr::companion
