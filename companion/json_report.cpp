#include "companion/json_report.h"

#include <nlohmann/json.hpp>

#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"

namespace ocr::companion {
namespace {

using nlohmann::json;

json ValidUtf8Array(const std::vector<std::string>& texts) {
  json array = json::array();
  for (const auto& text : texts) array.push_back(ValidUtf8(text));
  return array;
}

json FailureJson(const std::optional<FileFailure>& failure) {
  if (!failure) return nullptr;
  return json{{"path", ValidUtf8(failure->path)}, {"reason", ValidUtf8(failure->reason)}};
}

json DrawingJson(const GradedDrawing& r) {
  json drawing{{"file", ValidUtf8(r.file)}, {"error", FailureJson(r.failure)}};
  if (r.failure) return drawing;
  std::vector<double> netInputs, outputs;
  for (int k = 1; k <= r.recognition.OutputCount; ++k) {
    netInputs.push_back(r.recognition.DrawnNetInput[k]);
    outputs.push_back(r.recognition.DrawnOutput[k]);
  }
  drawing["netInputs"] = netInputs;
  drawing["outputs"] = outputs;
  drawing["outputTexts"] = r.recognition.OutputTexts();
  drawing["winnerIndex"] = r.recognition.winner ? json(*r.recognition.winner) : json(nullptr);
  drawing["winner"] = r.winnerName ? json(ValidUtf8(*r.winnerName)) : json(nullptr);
  drawing["lines"] = ValidUtf8Array(r.lines);
  return drawing;
}

}  // namespace

void PrintJson(const Grading& grading, std::ostream& out) {
  const Lesson& lesson = grading.lesson;
  const Perceptron& p = lesson.Network();
  std::vector<double> biases;
  for (int k = 1; k <= p.OutputCount; ++k) biases.push_back(p.Biases[k]);
  json drawings = json::array();
  for (const auto& r : grading.drawings) drawings.push_back(DrawingJson(r));
  const json result{{"format", kJsonFormat},
                    {"seed", grading.seed ? json(*grading.seed) : json(nullptr)},
                    {"learningRate", p.LearningRate},
                    {"passCount", p.PassCount},
                    {"outputCount", p.OutputCount},
                    {"iterationCount", p.IterationCount},
                    {"names", ValidUtf8Array(lesson.TemplateNames())},
                    {"biasHeaders", BiasHeaders()},
                    {"biases", lesson.HasTrained() ? json(biases) : json::array()},
                    {"biasTexts", BiasTexts(lesson)},
                    {"trainingError", FailureJson(grading.trainingFailure)},
                    {"drawings", std::move(drawings)}};
  out << result.dump() << '\n';
}

}  // namespace ocr::companion
