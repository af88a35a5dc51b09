#pragma once

#include <ostream>

#include "companion/grading.h"

namespace ocr::companion {

// One JSON object, as docs/companion-output.schema.json describes it: the
// numbers exact, the window's texts beside them, every text valid UTF-8.
void PrintJson(const Grading& grading, std::ostream& out);

}  // namespace ocr::companion
