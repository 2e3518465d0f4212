#include "score/step_grid.h"

#include <algorithm>
#include <cmath>

namespace tastoria {
namespace {

constexpr double kSameOnsetMs = 10.0;
// The charge for each step of the grid, per onset: small enough that a grid explaining even one
// onset in a hundred better wins, large enough to choose the coarsest of grids that explain all.
constexpr double kStepCharge = 1e-3;
// Grids are ranked on a sample of the onsets, and the best few on all of them.
constexpr std::size_t kSampleSize = 256;
constexpr std::size_t kFinalists = 16;
constexpr std::size_t kMostOnsets = 8192;

std::vector<double> distinctOnsets(std::vector<double> onsets) {
    std::sort(onsets.begin(), onsets.end());
    std::vector<double> distinct;
    for (double t : onsets) {
        if (std::isfinite(t) && (distinct.empty() || t - distinct.back() >= kSameOnsetMs)) {
            distinct.push_back(t);
        }
    }
    return distinct;
}

// Evenly spread onsets, at most count of them.
std::vector<double> spread(const std::vector<double>& onsets, std::size_t count) {
    if (onsets.size() <= count) {
        return onsets;
    }
    std::vector<double> sample;
    sample.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        sample.push_back(onsets[i * onsets.size() / count]);
    }
    return sample;
}

// The mean squared distance of the onsets (in time order; a sample of them, or all) from the
// grid, in steps, plus the charge for the grid's steps per onset of the whole piece. An onset on
// the same grid point as the one before it would have to move a whole step: it counts as half a
// step off, the most an onset can be.
double cost(double grid, const std::vector<double>& onsets, double stepsPerOnsetAtOneMs) {
    double sum = 0.0;
    double previous = -1.0;
    for (double t : onsets) {
        const double point = std::nearbyint(t / grid);
        const double off = point == previous ? 0.5 : t / grid - point;
        sum += off * off;
        previous = point;
    }
    return sum / static_cast<double>(onsets.size()) + kStepCharge * stepsPerOnsetAtOneMs / grid;
}

} // namespace

StepGrid fixedStepGrid(int stepMs) {
    stepMs = std::max(stepMs, 1);
    return {static_cast<double>(stepMs), stepMs};
}

StepGrid chooseStepGrid(const std::vector<double>& onsetsMs,
                        const std::vector<double>& suggestedGridsMs) {
    std::vector<double> onsets = distinctOnsets(onsetsMs);
    if (onsets.size() < 2) {
        if (onsets.size() == 1 && onsets[0] >= kShortestStepMs && onsets[0] <= kLongestStepMs) {
            return fixedStepGrid(static_cast<int>(std::lround(onsets[0])));
        }
        return fixedStepGrid(kDefaultStepMs);
    }
    const double stepsPerOnsetAtOneMs = onsets.back() / static_cast<double>(onsets.size());
    std::vector<double> candidates;
    for (int step = kShortestStepMs; step <= kLongestStepMs; ++step) {
        candidates.push_back(step);
    }
    for (double grid : suggestedGridsMs) {
        if (grid >= kShortestStepMs && grid <= kLongestStepMs) {
            candidates.push_back(grid);
        }
    }

    const std::vector<double> sample = spread(onsets, kSampleSize);
    std::vector<std::pair<double, double>> ranked; // cost, grid
    ranked.reserve(candidates.size());
    for (double grid : candidates) {
        ranked.emplace_back(cost(grid, sample, stepsPerOnsetAtOneMs), grid);
    }
    std::size_t finalists = std::min(kFinalists, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(finalists),
                      ranked.end());

    const std::vector<double> all = spread(onsets, kMostOnsets);
    double bestGrid = ranked.front().second;
    double bestCost = cost(bestGrid, all, stepsPerOnsetAtOneMs);
    for (std::size_t i = 1; i < finalists; ++i) {
        double c = cost(ranked[i].second, all, stepsPerOnsetAtOneMs);
        if (c < bestCost) {
            bestCost = c;
            bestGrid = ranked[i].second;
        }
    }
    return {bestGrid, std::max(1, static_cast<int>(std::lround(bestGrid)))};
}

std::vector<std::int64_t> stepsOfOnsets(const std::vector<double>& onsetsMs, const StepGrid& grid,
                                        double chordFraction) {
    std::vector<std::int64_t> steps;
    steps.reserve(onsetsMs.size());
    double chordStart = 0.0;
    for (double t : onsetsMs) {
        if (!steps.empty() && t - chordStart < chordFraction * grid.gridMs) {
            steps.push_back(steps.back());
            continue;
        }
        chordStart = t;
        double onGrid = std::nearbyint(std::max(t, 0.0) / grid.gridMs) * grid.gridMs;
        auto step = static_cast<std::int64_t>(std::llround(onGrid / grid.stepMs));
        if (!steps.empty()) {
            step = std::max(step, steps.back() + 1);
        }
        steps.push_back(step);
    }
    return steps;
}

} // namespace tastoria
