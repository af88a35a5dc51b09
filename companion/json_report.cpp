/*
 * Writes a grading as a single JSON object in pieces, so that the drawings need not be held in
 * memory. Begin writes the members before "drawings" and opens that array, Drawing adds one
 * element, and End closes the array and writes the remaining members. The calls must come in that
 * order, with End once, or the output is not valid JSON. The helpers above the class turn each
 * part of the grading into a JSON value, null where the part is absent.
 */
#include "companion/json_report.h"

#include <nlohmann/json.hpp>

#include "lesson/lesson_texts.h"
#include "lesson/valid_utf8.h"

namespace ocr::companion {
namespace {

using nlohmann::json;

json ValidUtf8Array(const std::vector<std::string>& texts) {
  json array = json::array();
  // dump() throws on a string that is not valid UTF-8, so texts such as paths pass through
  // ValidUtf8 first.
  for (const auto& text : texts) array.push_back(ValidUtf8(text));
  return array;
}

json FailureJson(const std::optional<FileFailure>& failure) {
  if (!failure) return nullptr;
  return json{{"path", ValidUtf8(failure->path)}, {"reason", ValidUtf8(failure->reason)}};
}

json DrawingJson(const Lesson& lesson, const GradedDrawing& r) {
  json drawing{{"file", ValidUtf8(r.file)},
               {"error", FailureJson(r.failure)},
               {"meant", r.meant ? json(ValidUtf8(lesson.TemplateName(*r.meant))) : json(nullptr)}};
  // A drawing that failed has only file, error and meant: the members below would describe a
  // recognition that did not take place.
  if (r.failure) return drawing;
  drawing["right"] = r.meant ? json(r.Right()) : json(nullptr);
  std::vector<double> netInputs, outputs;
  // Outputs are numbered from 1 in the recognition but from 0 in the JSON arrays, so output k
  // lands at index k - 1. winnerIndex below keeps the numbering from 1.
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

json GradesJson(const Lesson& lesson, const std::optional<Grades>& grades) {
  if (!grades) return nullptr;
  // The caller must pass drawings above 0, as it is the divisor: 3 right of 4 gives 0.75.
  // Characters without drawings are skipped below, and GradesOf gives none when the total is 0.
  const auto share = [](int right, int drawings) {
    return json{
        {"drawings", drawings}, {"right", right}, {"share", static_cast<double>(right) / drawings}};
  };
  json characters = json::array(), confusion = json::array();
  for (int k = 1; k <= lesson.TemplateCount(); ++k) {
    if (grades->Drawings(k) == 0) continue;
    json row = share(grades->RightOnes(k), grades->Drawings(k));
    row["meant"] = ValidUtf8(lesson.TemplateName(k));
    characters.push_back(std::move(row));
    const auto& counts = grades->counts[static_cast<std::size_t>(k - 1)];
    confusion.push_back(json{{"meant", ValidUtf8(lesson.TemplateName(k))},
                             {"recognised", std::vector<int>(counts.begin() + 1, counts.end())},
                             {"none", counts[0]}});
  }
  return json{{"characters", std::move(characters)},
              {"total", share(grades->RightOnes(), grades->Drawings())},
              {"confusion", std::move(confusion)}};
}

json NoiseJson(const std::optional<NoiseTestResult>& noise) {
  if (!noise) return nullptr;
  json levels = json::array();
  for (std::size_t level = 0; level < noise->percents.size(); ++level) {
    levels.push_back(json{{"percent", noise->percents[level]},
                          {"flipped", FlippedPixels(noise->percents[level])},
                          {"recognised", noise->recognised[level]},
                          {"total", noise->Total(level)}});
  }
  return json{{"seed", noise->seed}, {"samples", noise->samples}, {"levels", std::move(levels)}};
}

}  // namespace

namespace {

// The members of the object before "drawings" and after it, by name.
class Json final : public Report {
 public:
  explicit Json(std::ostream& out) : out_(out) {}

  void Begin(const Grading& grading) override {
    const Lesson& lesson = grading.lesson;
    const Perceptron& p = lesson.Network();
    std::vector<double> biases;
    for (int k = 1; k <= p.OutputCount; ++k) biases.push_back(p.Biases[k]);
    const json head{{"biasHeaders", BiasHeaders()},
                    {"biases", lesson.HasTrained() ? json(biases) : json::array()},
                    {"biasTexts", BiasTexts(lesson)}};
    std::string text = head.dump();
    // For example {"a":1} becomes {"a":1 and the next member follows after a comma.
    text.pop_back();  // the closing brace: the object goes on
    out_ << text << R"(,"drawings":[)";
  }

  void Drawing(const Grading& grading, const GradedDrawing& drawing) override {
    out_ << (first_ ? "" : ",") << DrawingJson(grading.lesson, drawing).dump();
    first_ = false;
  }

  void End(const Grading& grading) override {
    const Lesson& lesson = grading.lesson;
    const Perceptron& p = lesson.Network();
    const json tail{{"format", kJsonFormat},
                    {"seed", grading.seed ? json(*grading.seed) : json(nullptr)},
                    {"learningRate", p.LearningRate},
                    {"passCount", p.PassCount},
                    {"outputCount", p.OutputCount},
                    {"iterationCount", p.IterationCount},
                    {"names", ValidUtf8Array(lesson.TemplateNames())},
                    {"trainingError", FailureJson(grading.trainingFailure)},
                    {"grades", GradesJson(lesson, GradesOf(grading))},
                    {"noise", NoiseJson(grading.noise)}};
    // substr(1) drops the tail's opening brace; its closing brace ends the whole object.
    out_ << "]," << tail.dump().substr(1) << '\n';
  }

 private:
  std::ostream& out_;
  bool first_ = true;
};

// nlohmann::json sorts an object's members by name, so a member added to the head or the tail must
// sort on that side of "drawings" to keep the whole object in order.
static_assert(std::string_view("biasTexts") < "drawings" && std::string_view("drawings") < "format",
              "the head's members come before drawings by name, the tail's after");

}  // namespace

// The report keeps a reference to out, which must outlive it.
std::unique_ptr<Report> JsonReport(std::ostream& out) { return std::make_unique<Json>(out); }

}  // namespace ocr::companion
