#pragma once

// How a drawing is prepared before the rule sees it. The lesson starts
// with the flat shift to the first inked cell; the others are there to
// show a class what the shift costs: one stray dot above a character moves
// all of it. Frame and mass move the drawing whole, rows kept, and never
// push ink out of the field.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/glyph_raster.h"

namespace ocr {

enum class Preparation : std::uint8_t {
  FirstInk,  // the vector shifted so that its first 1 is element 1 (AlignVector)
  AsDrawn,   // the vector as sampled
  Frame,     // the ink's frame moved to the middle of the field
  Mass,      // the ink's centre of mass moved to the middle of the field
};

inline constexpr std::array<Preparation, 4> kPreparations = {
    Preparation::FirstInk, Preparation::AsDrawn, Preparation::Frame, Preparation::Mass};

// "first", "none", "frame", "mass": the word a file and a command line use.
std::string_view PreparationKey(Preparation preparation);
std::optional<Preparation> PreparationOfKey(std::string_view key);

// A move of the whole drawing by whole cells: right and down when positive.
struct FieldShift {
  int dx = 0;
  int dy = 0;
  friend bool operator==(const FieldShift&, const FieldShift&) = default;
};

// The move that centres the ink's frame: the free columns split evenly,
// an odd one left over on the right (and an odd free row at the bottom).
// No ink: no move.
FieldShift FrameShift(const InputVector& sampled);
// The move that brings the ink's centre of mass (the mean of its cells'
// centres) to the field's centre, 14.5 cells from either edge when counted
// from 0: dx = floor((15 * n - sum of x) / n), so a half cell rounds right
// (and down); then cut back so that no ink leaves the field. No ink: no move.
FieldShift MassShift(const InputVector& sampled);
// Moves a sampled vector's ink by `shift`; ink that would leave the field
// is lost, which neither shift above ever asks for.
void ShiftVector(InputVector& vector, FieldShift shift);

// The vector the rule sees of a sampled vector.
void PrepareVector(InputVector& vector, Preparation preparation);

// Whether the prepared vector is still a picture of the field, row by row:
// every preparation but the flat shift.
constexpr bool KeepsRows(Preparation preparation) { return preparation != Preparation::FirstInk; }

}  // namespace ocr
