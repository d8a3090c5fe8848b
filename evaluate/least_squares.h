#pragma once

#include <optional>
#include <span>

#include "evaluate/evaluation.h"

namespace evaluate {

// Ordinary least squares of y on x, from the deviations about the means (two passes, so large
// offsets cost no digits). Empty with fewer than two points, unequal lengths, or all x equal.
// R² is Pearson's r²; with all y equal it is 0 (no variance explained).
std::optional<Fit> FitLine(std::span<const double> x, std::span<const double> y);

}  // namespace evaluate
