/*
 * Fits a straight line in two passes: the first takes the means, the second sums squared and
 * crossed deviations, from which slope, intercept and r² follow.
 */
#include "evaluate/least_squares.h"

#include <cstddef>

namespace evaluate {

std::optional<Fit> FitLine(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n) {
        return std::nullopt;
    }
    double sumX = 0;
    double sumY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sumX += x[i];
        sumY += y[i];
    }
    const double meanX = sumX / static_cast<double>(n);
    const double meanY = sumY / static_cast<double>(n);
    double sxx = 0;
    double syy = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - meanX;
        const double dy = y[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // Written as a negation so that a NaN sum, which a NaN or infinite x produces, is refused
    // along with zero.
    if (!(sxx > 0)) {
        return std::nullopt;
    }
    Fit fit;
    fit.slope = sxy / sxx;
    fit.intercept = meanY - fit.slope * meanX;
    fit.rSquared = syy > 0 ? (sxy * sxy) / (sxx * syy) : 0.0;
    return fit;
}

}  // namespace evaluate
