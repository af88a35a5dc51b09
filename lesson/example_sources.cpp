/*
 * Gathers examples from drawings and from noisy copies of templates, and splits a set into a
 * training and a test part. The reader works on two levels: NextEntry takes up an entry of the top
 * folder, ListSome lists that character's folder, and Read then takes its files one by one, adding
 * to found_ either an example or a problem. Reader and copy maker both keep their place between
 * calls, so the size of each call does not change the result.
 */
#include "lesson/example_sources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "lesson/character_names.h"
#include "lesson/lesson_texts.h"
#include "templates/file_io.h"
#include "templates/picture_reader.h"

namespace ocr {
namespace {

namespace fs = std::filesystem;

// Entries in the order of their names (compared once each as strings: a
// path's comparison makes paths of its own, which for a folder of 50,000
// drawings takes longer than reading hundreds of them).
std::vector<fs::directory_entry> SortedByName(std::vector<fs::directory_entry> entries) {
  std::vector<std::pair<std::string, std::size_t>> names;
  names.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The index finds the entry again after sorting and settles equal names in their listed order.
    names.emplace_back(entries[i].path().filename().string(), i);
  }
  std::sort(names.begin(), names.end());
  std::vector<fs::directory_entry> sorted;
  sorted.reserve(entries.size());
  for (const auto& name : names) sorted.push_back(std::move(entries[name.second]));
  return sorted;
}

// The entries of a folder by name, or the system's reason it cannot be
// listed.
std::vector<fs::directory_entry> Entries(const fs::path& folder, std::error_code& error) {
  std::vector<fs::directory_entry> entries;
  // The forms taking an error code do not throw on a listing failure; the loop ends with what was
  // listed so far, so the caller has to look at `error` before using the result.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  return SortedByName(std::move(entries));
}

// Listing a folder's entry costs this fraction of reading a drawing.
constexpr int kEntriesPerDrawing = 16;

}  // namespace

ExamplesFound ReadExampleFolder(const Lesson& lesson, const std::string& folder) {
  ExampleFolderReader reader(lesson, folder);
  // A single call may still spend its whole budget, so the loop asks again until nothing is left.
  while (reader.Read(std::numeric_limits<int>::max())) {
  }
  return std::move(reader.Found());
}

ExampleFolderReader::ExampleFolderReader(const Lesson& lesson, const std::string& folder)
    : lesson_(lesson) {
  std::error_code error;
  top_ = Entries(folder, error);
  // Only the top folder's failure throws. A character's folder that cannot be listed becomes a
  // problem in found_, and the other folders are still read.
  if (error) throw TemplateFileError(FileAction::Read, FullPathOf(folder), error.message());
}

void ExampleFolderReader::NextEntry() {
  const fs::directory_entry& entry = top_[nextTop_++];
  // Emptied before the entry is judged: an entry that is left out then leaves no files behind, and
  // Read moves straight on to the next one.
  files_.clear();
  nextFile_ = 0;
  const std::string path = FullPathOf(entry.path().string());
  std::error_code kind;
  if (!entry.is_directory(kind)) {
    found_.problems.push_back(
        {path, "лежит вне папок символов: рисунок кладут в папку, названную по символу"});
    return;
  }
  const std::string name = entry.path().filename().string();
  const std::optional<int> character = TemplateNamed(lesson_, name);
  if (!character) {
    std::string reason = "папка не названа по символу урока";
    if (const auto other = NameInOtherCase(lesson_, name)) reason += CaseMattersText(*other);
    found_.problems.push_back({path, reason + "; названия: " + TemplateNamesText(lesson_)});
    return;
  }
  std::error_code listing;
  // While listing_ holds an iterator, Read keeps calling ListSome and opens no file.
  listing_.emplace(entry.path(), listing);
  if (listing) {
    listing_.reset();
    found_.problems.push_back({path, listing.message()});
  }
  character_ = *character;
}

// A character's folder is listed a share at a call, and sorted once whole:
// a folder of tens of thousands of drawings holds nothing up.
int ExampleFolderReader::ListSome(int most) {
  const fs::directory_iterator end;
  std::error_code error;
  // Guards the multiplication: ReadExampleFolder passes the largest int, and anything above
  // 134217727 times 16 would overflow.
  const int budget = most > std::numeric_limits<int>::max() / kEntriesPerDrawing
                         ? std::numeric_limits<int>::max()
                         : most * kEntriesPerDrawing;
  int listed = 0;
  for (; listed < budget && *listing_ != end; ++listed) {
    files_.push_back(**listing_);
    listing_->increment(error);
    if (error) {
      found_.problems.push_back(
          {FullPathOf(files_.back().path().parent_path().string()), error.message()});
      // A folder whose listing breaks off is left out whole: the names gathered so far are dropped
      // and not one of them is read.
      files_.clear();
      listing_.reset();
      // The cost is in drawings, rounded down but at least one: 40 entries cost 2, an empty folder
      // 1. A cost of zero would leave Read's budget unspent.
      return std::max(1, listed / kEntriesPerDrawing);
    }
  }
  if (*listing_ == end) {
    // Sorted only when complete, since a part sorted earlier could not place names listed later.
    files_ = SortedByName(std::move(files_));
    listing_.reset();
  }
  return std::max(1, listed / kEntriesPerDrawing);
}

// Each turn does the first thing that applies: list more of the open folder, take up the next top
// entry once the files are used up, or read one file. Entries left out use up budget too, so a
// folder full of stray files cannot stretch a call.
bool ExampleFolderReader::Read(int most) {
  for (int done = 0; done < most;) {
    if (listing_) {
      done += ListSome(most - done);
      continue;
    }
    if (nextFile_ == files_.size()) {
      if (nextTop_ == top_.size()) return false;
      NextEntry();
      ++done;
      continue;
    }
    const fs::directory_entry& file = files_[nextFile_++];
    ++done;
    const std::string filePath = FullPathOf(file.path().string());
    std::error_code fileKind;
    if (file.is_directory(fileKind)) {
      found_.problems.push_back({filePath, "папка внутри папки символа не читается"});
      continue;
    }
    // Counted before the attempt, so a file that cannot be read counts as well.
    ++filesRead_;
    try {
      DrawingFromFile drawing = ReadDrawingFile(file.path().string());
      if (drawing.brought) found_.scaled.push_back(filePath);
      found_.examples.Add(drawing.field, character_, filePath);
    } catch (const TemplateFileError& failure) {
      found_.problems.push_back({failure.FullPath(), failure.Reason()});
    }
  }
  // Reached when the budget runs out; answers at once whether a folder, file or entry is left, so
  // the caller needs no extra call to learn that the end was reached.
  return listing_ || nextFile_ < files_.size() || nextTop_ < top_.size();
}

NoisyCopyMaker::NoisyCopyMaker(Lesson& lesson, int copies, int percent, std::uint64_t seed)
    : copies_(std::max(copies, 0)), percent_(percent), seed_(seed) {
  // Read only to be copied: a course without copies needs no template file.
  if (copies_ == 0) return;
  // Total() multiplies by the number of templates, so they must all be loaded before the set is
  // reserved.
  for (int k = 1; k <= lesson.TemplateCount(); ++k) templates_.push_back(lesson.TemplatePicture(k));
  set_.Reserve(Total());
}

// Template after template, sample after sample.
bool NoisyCopyMaker::Make(int most) {
  for (int n = 0; n < most && made_ < Total(); ++n, ++made_) {
    // The place follows from made_ alone: with 20 copies each, made_ = 45 gives template 3, sample
    // 5. copies_ cannot be zero here, as Total() would be zero and the loop not entered.
    const int k = made_ / copies_ + 1;
    set_.Add(
        NoisyCopy(templates_[static_cast<std::size_t>(k - 1)], seed_, k, percent_, made_ % copies_),
        k);
  }
  return made_ < Total();
}

// Marks the examples to keep apart first, then copies both sets out in the original order. One
// generator serves all characters in turn, so the draws for one depend on how many examples the
// characters before it have.
std::pair<ExampleSet, ExampleSet> KeepApart(const ExampleSet& examples, double share,
                                            std::uint64_t seed) {
  share = std::clamp(share, 0.0, 1.0);
  std::vector<bool> apart(static_cast<std::size_t>(examples.Size()), false);
  WeightRandom random(seed);
  for (int k = 1; k <= kMaxOutputs; ++k) {
    std::vector<int> of;
    for (int i = 0; i < examples.Size(); ++i) {
      if (examples.Character(i) == k) of.push_back(i);
    }
    // The shuffle does not depend on `share`: with the same examples and seed, a larger share
    // keeps apart everything a smaller one does, and more.
    for (std::size_t i = of.size(); i > 1; --i) {
      std::swap(of[i - 1], of[random.Uniform(static_cast<std::uint32_t>(i))]);
    }
    // Halves round up: at 0.25, ten examples give 3, two give 1, and a single one gives 0 and
    // stays for training. The clamp above keeps this within the list's size.
    const auto kept = static_cast<std::size_t>(std::lround(share * static_cast<double>(of.size())));
    for (std::size_t i = 0; i < kept; ++i) apart[static_cast<std::size_t>(of[i])] = true;
  }
  std::pair<ExampleSet, ExampleSet> sets;
  std::array<int, 2> counts{};
  std::array<std::size_t, 2> active{};
  for (int i = 0; i < examples.Size(); ++i) {
    const bool test = apart[static_cast<std::size_t>(i)];
    // The flag serves as index: 0 for training, 1 for test. Counting first lets both sets be
    // reserved at their final size.
    ++counts[test];
    active[test] += examples.Active(i).size();
  }
  sets.first.Reserve(counts[0], active[0]);
  sets.second.Reserve(counts[1], active[1]);
  for (int i = 0; i < examples.Size(); ++i) {
    (apart[static_cast<std::size_t>(i)] ? sets.second : sets.first).AddFrom(examples, i);
  }
  return sets;
}

}  // namespace ocr
