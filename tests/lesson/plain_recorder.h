/*
 * Works out with the reference rule alone which pass records a training run should leave, for
 * comparison with those a lesson made. Run lists the template files and calls Pass
 * network.PassCount times; Pass corrects the network on each file in order and then asks Wrong
 * about each. The one network carries over from call to call, so a second Run trains on instead of
 * starting again from the seed.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../engine/reference_rule.h"
#include "lesson/lesson.h"
#include "memory_store.h"

namespace ocr::testing_support {

// The record a run should leave, from the rule written out plainly: the
// steps of every template, and after each pass how many of its templates a
// forward pass still answers wrongly.
struct PlainRecorder {
  explicit PlainRecorder(std::uint64_t seed) : random(seed) { InitPerceptron(network, random); }

  bool Wrong(const GlyphRaster& picture, int index) const {
    InputVector x = SampleRaster(picture);
    AlignVector(x);
    OutputValues net;
    reference::ForwardPass(network, x, net);
    for (int k = 1; k <= network.OutputCount; ++k) {
      // A net input of exactly 0.0 counts as firing: for index 3, net[3] = 0.0 is right and net[5]
      // = 0.0 is wrong.
      if ((net[k] >= 0.0 ? 1.0 : 0.0) != (k == index ? 1.0 : 0.0)) return true;
    }
    return false;
  }

  PassRecord Pass(const MemoryStore& store, const std::vector<std::pair<int, std::string>>& files) {
    PassRecord pass;
    for (const auto& [index, file] : files) {
      pass.corrections.emplace_back(index,
                                    reference::Training(network, store.files.at(file), index));
    }
    pass.checked = static_cast<int>(files.size());
    // A second loop, because later corrections can spoil a template corrected earlier; only the
    // finished pass is judged.
    for (const auto& [index, file] : files) pass.stillWrong += Wrong(store.files.at(file), index);
    return pass;
  }

  std::vector<PassRecord> Run(const MemoryStore& store, const std::string& userFile = "") {
    std::vector<std::pair<int, std::string>> files;
    for (int index = 1; index <= 9; ++index) files.emplace_back(index, TemplateFileName(index, ""));
    if (!userFile.empty()) files.emplace_back(10, userFile);
    std::vector<PassRecord> passes;
    for (int pass = 1; pass <= network.PassCount; ++pass) passes.push_back(Pass(store, files));
    return passes;
  }

  WeightRandom random;
  Perceptron network;
};

inline void ExpectSamePasses(const std::vector<PassRecord>& got,
                             const std::vector<PassRecord>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t p = 0; p < got.size(); ++p) {
    EXPECT_EQ(got[p].corrections, expected[p].corrections) << "pass " << p + 1;
    EXPECT_EQ(got[p].stillWrong, expected[p].stillWrong) << "pass " << p + 1;
    EXPECT_EQ(got[p].checked, expected[p].checked) << "pass " << p + 1;
  }
}

}  // namespace ocr::testing_support
