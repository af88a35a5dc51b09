#pragma once

// The model numbers everything from 1 (outputs 1 to 10, inputs 1 to 900).
// This is the one place where that numbering meets 0-based storage.

#include <array>
#include <cassert>
#include <cstddef>
#include <span>

namespace ocr {

template <class T, std::size_t N>
class OneBased {
 public:
  static constexpr int kCount = static_cast<int>(N);

  constexpr T& operator[](int i) {
    assert(i >= 1 && i <= kCount);
    return items_[static_cast<std::size_t>(i - 1)];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= 1 && i <= kCount);
    return items_[static_cast<std::size_t>(i - 1)];
  }

  // Element i of the model lives at Storage()[i - 1].
  constexpr std::span<T, N> Storage() { return items_; }
  constexpr std::span<const T, N> Storage() const { return items_; }

  constexpr void Fill(const T& value) { items_.fill(value); }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

 private:
  std::array<T, N> items_{};
};

}  // namespace ocr
