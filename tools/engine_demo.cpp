// A console look at the engine: one training run over the nine templates in
// a directory, then the recognition of each template.
//   engine_demo [template directory] [seed]

#include <filesystem>
#include <iostream>

#include "engine/float_text.h"
#include "engine/perceptron.h"
#include "engine/recognition.h"
#include "templates/bmp_file.h"
#include "templates/template_files.h"

// Exits with 0 after the report, or 1 when a template file raises TemplateFileError, which is
// reported with its path and reason.
int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  ocr::WeightRandom random =
      argc > 2 ? ocr::WeightRandom(std::stoull(argv[2])) : ocr::WeightRandom::FromClock();
  try {
    std::vector<ocr::GlyphRaster> templates;
    for (int index = 1; index <= ocr::kBuiltInTemplateCount; ++index) {
      // Templates are numbered from 1 but the vector from 0, so template n sits at n - 1; the
      // training and recognition loops below rely on this load order.
      templates.push_back(ocr::LoadPictureFile((dir / ocr::TemplateFileName(index, "")).string()));
    }
    ocr::Perceptron perceptron;
    ocr::InitPerceptron(perceptron, random);
    // Each pass shows every template once, in number order, and training goes on from the weights
    // the previous call left. Finishing one template's passes before starting the next would
    // therefore be a different run.
    for (int pass = 0; pass < perceptron.PassCount; ++pass) {
      for (int index = 1; index <= ocr::kBuiltInTemplateCount; ++index) {
        ocr::Training(perceptron, templates[static_cast<std::size_t>(index - 1)], index);
      }
    }
    for (int index = 1; index <= ocr::kBuiltInTemplateCount; ++index) {
      const auto result =
          ocr::Recognize(perceptron, templates[static_cast<std::size_t>(index - 1)]);
      std::cout << ocr::TemplateFileName(index, "") << ":";
      for (const auto& text : result.OutputTexts()) std::cout << ' ' << text;
      std::cout << '\n';
      // Winner can be empty, so it is tested before it is dereferenced. It counts from 1: a winner
      // of 3 takes the name at position 2.
      if (result.Winner) {
        const auto name = ocr::kBuiltInTemplateNames[static_cast<std::size_t>(*result.Winner - 1)];
        for (const auto& line : ocr::ResultLines(name, perceptron.IterationCount)) {
          std::cout << "  " << line << '\n';
        }
      } else {
        std::cout << "  " << ocr::kRecognitionErrorText << '\n';
      }
    }
    std::cout << "Biases:";
    // Biases are read from 1 up to and including OutputCount, matching the template numbers.
    for (int k = 1; k <= perceptron.OutputCount; ++k)
      std::cout << ' ' << ocr::FloatText(perceptron.Biases[k]);
    std::cout << '\n';
  } catch (const ocr::TemplateFileError& error) {
    std::cerr << "engine_demo: " << error.FullPath() << ": " << error.Reason() << '\n';
    return 1;
  }
  return 0;
}
