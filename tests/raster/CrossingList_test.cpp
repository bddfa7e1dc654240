#include "raster/CrossingList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "raster/ActiveEdgeList.h"

namespace kx5 {
namespace {

// The reference list's edges as the values the crossing list keeps.
using Values3 = std::vector<std::array<Fixed, 3>>;

Values3 Values(const ActiveEdgeList& list) {
    Values3 values;
    for (int32_t i = 0; i < list.count; ++i) {
        const Edge* e = list.edges[i];
        values.push_back({e->x, e->dxdy, e->yBottom});
    }
    return values;
}

Values3 Values(const CrossingList& list) {
    Values3 values;
    for (int32_t i = 0; i < list.count; ++i) {
        const Crossing& c = list.crossings[i];
        values.push_back({c.x, c.dxdy, c.yBottom});
    }
    return values;
}

// What the walk reads from a list: its x values in list order, which must ascend; and the
// crossings it holds, as a set (the lists may order equal x differently).
std::vector<Fixed> Xs(const Values3& values) {
    std::vector<Fixed> xs;
    for (const auto& v : values) xs.push_back(v[0]);
    return xs;
}

Values3 Sorted(Values3 values) {
    std::sort(values.begin(), values.end());
    return values;
}

void ExpectSameCrossings(const CrossingList& list, const ActiveEdgeList& reference, int trial) {
    const Values3 values = Values(list), expected = Values(reference);
    const std::vector<Fixed> xs = Xs(values);
    ASSERT_TRUE(std::is_sorted(xs.begin(), xs.end())) << trial;
    ASSERT_EQ(xs, Xs(expected)) << trial;
    ASSERT_EQ(Sorted(values), Sorted(expected)) << trial;
}

// Rows of activation, stepping, removal and re-sorting as the fill does them, on lists from a
// handful of edges to a few thousand. Few distinct x and slope values make ties and same-x runs
// with unordered slopes common; distinct bottoms tell tied edges apart. Wide slopes make the
// large lists swap places all over, so the insertion budget runs out and the sort takes over.
// The crossing list must hold the pointer list's crossings, with its x values in its order, at
// every step, whether a batch is merged at once or staged for the walk.
TEST(CrossingList, HoldsThePointerListsCrossingsThroughRandomRows) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 120; ++trial) {
        const int total = 1 + int(rng() % (trial % 10 == 0 ? 4000 : 300));
        const Fixed spread = (trial / 10) % 2 ? Fixed(1) << 20 : Fixed(1) << 36;
        std::vector<Edge> pool(static_cast<size_t>(total));
        for (size_t i = 0; i < pool.size(); ++i) {
            const Fixed x = trial % 3 ? Fixed(rng() % 100000) * spread : Fixed(rng() % 8) << 30;
            pool[i] = Edge{0, Fixed(i), x, (Fixed(rng() % 5) - 2) << 30, 0, 0};
        }
        ActiveEdgeList reference;
        CrossingList list;
        ASSERT_EQ(reference.Init(total), Ok);
        ASSERT_EQ(list.Init(total), Ok);
        int next = 0;
        while (next < total || list.count > 0) {
            const int most = std::min(trial % 10 == 0 ? 1000 : 40, total - next);
            const int batch = next < total ? int(rng() % (most + 1)) : 0;
            std::vector<Edge*> added;
            for (int k = 0; k < batch; ++k) added.push_back(&pool[size_t(next + k)]);
            next += batch;
            // Half the trials stage the batch for the walk to merge in, as the fill does.
            const bool staged = trial % 2 == 1;
            reference.Activate(added.data(), batch);
            if (staged) {
                list.Stage(added.data(), batch);
            } else {
                list.Activate(added.data(), batch);
                ExpectSameCrossings(list, reference, trial);
                if (HasFatalFailure()) return;
            }

            // Drop the same edges from both (by bottom, which is unique), step the rest.
            std::vector<bool> dropped;
            for (int k = 0; k < total; ++k) dropped.push_back(rng() % 8 == 0);
            RowStep referenceStep(reference);
            CrossingStep step(list);
            for (int32_t i = 0; i < reference.count; ++i) {
                Edge* e = reference.edges[i];
                if (!dropped[size_t(e->yBottom)]) referenceStep.Keep(e);
            }
            CrossingReader read(list);
            for (int32_t i = read.Count(); i > 0; --i) {
                const Crossing& c = read.Next();
                if (!dropped[size_t(c.yBottom)]) step.Keep(c);
            }
            referenceStep.Finish();
            step.Finish();
            ExpectSameCrossings(list, reference, trial);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace kx5
