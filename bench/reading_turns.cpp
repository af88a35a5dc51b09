// How long the examples window's turns take while the course reads a folder
// of drawings and makes its sets, up to the run: the window's own picture
// reader and budget a turn.
//   reading_turns <drawings> <folders> [<picture file>]
// makes that many drawings of L (or copies of the picture file, a PNG from
// another program, say) spread over that many character folders (named
// after the lesson's first characters, so at most 7) in a scratch folder,
// then prints "<turns> <longest ms> <mean ms> <total ms>".

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lesson/example_course.h"
#include "lesson/template_store.h"
#include "templates/bmp_file.h"
#include "ui/windows/examples_window.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: reading_turns <drawings> <folders> [<picture file>]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const int drawings = std::atoi(argv[1]);
  const int folders = std::clamp(std::atoi(argv[2]), 1, 7);
  std::string scratch = (std::filesystem::temp_directory_path() / "reading-turns-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return 1;
  ocr::TemplateFolder store(GLYPH_TEMPLATE_DIR);
  ocr::Lesson lesson(1, store);
  const ocr::GlyphRaster ell = lesson.TemplatePicture(4);
  const std::filesystem::path sample = argc == 4 ? argv[3] : "";
  for (int i = 0; i < drawings; ++i) {
    const auto folder = std::filesystem::path(scratch) / lesson.TemplateName(i % folders + 1);
    std::filesystem::create_directories(folder);
    if (sample.empty()) {
      ocr::SavePictureFile(ell, (folder / (std::to_string(i) + ".bmp")).string());
    } else {
      std::filesystem::copy_file(sample,
                                 folder / (std::to_string(i) + sample.extension().string()));
    }
  }
  ocr::CourseSettings settings;
  settings.folders = {scratch};
  settings.copies = 0;
  ocr::ExampleCourse& course = lesson.Course();
  course.Begin(settings);
  int turns = 0;
  double longest = 0, total = 0;
  // The drawings read, the sets made and handed to the lesson: up to the
  // first turn of the run.
  while (course.CurrentPhase() != ocr::ExampleCourse::Phase::Training &&
         course.CurrentPhase() != ocr::ExampleCourse::Phase::Idle) {
    QElapsedTimer timer;
    timer.start();
    course.Advance(ocr::ui::ExamplesWindow::kItemsPerTurn);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    longest = std::max(longest, ms);
    if (std::getenv("READING_TURNS_SLOW") != nullptr && ms > 10) {
      std::fprintf(stderr, "turn %d: %.1f ms, %d read\n", turns, ms, course.DrawingsRead());
    }
    total += ms;
    ++turns;
  }
  std::printf("%d %.2f %.3f %.0f\n", turns, longest, total / std::max(1, turns), total);
  std::filesystem::remove_all(scratch);
  return 0;
}
