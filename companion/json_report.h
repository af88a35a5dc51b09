#pragma once

#include <memory>
#include <ostream>

#include "companion/grading.h"

namespace ocr::companion {

// One JSON object, as docs/companion-output.schema.json describes it: the
// numbers exact, the window's texts beside them, every text valid UTF-8.
// Its members come in the order of their names; the drawings are written
// as they are graded.
std::unique_ptr<Report> JsonReport(std::ostream& out);

}  // namespace ocr::companion
