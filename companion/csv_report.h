#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "companion/grading.h"
#include "lesson/lesson_texts.h"

namespace ocr::companion {

// The grades as CSV for a spreadsheet (RFC 4180, comma-separated, UTF-8): a
// row per drawing (file, meant, recognised, right), an empty row, then the
// confusion table (meant × recognised, with a column for none, then the
// drawings, the right ones and their share in whole percent, all numbers).
std::unique_ptr<Report> CsvReport(std::ostream& out);

// One CSV cell: quoted when it must be, and never a formula.
using ocr::CsvCell;

}  // namespace ocr::companion
