#include "raster/ActiveEdgeList.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

namespace kx5 {
namespace {

// The list as a linked list with the plain insertion: walk from the head, go before the first
// edge that compares >= to the new one.
struct LinkedModel {
    std::list<Edge*> edges;

    void Insert(Edge* e) {
        auto it = edges.begin();
        while (it != edges.end() && CompareEdges(*it, e) < 0) ++it;
        edges.insert(it, e);
    }
    void Resort() {
        LinkedModel fresh;
        for (Edge* e : edges) fresh.Insert(e);
        edges.swap(fresh.edges);
    }
};

std::vector<Edge*> Order(const ActiveEdgeList& list) {
    return std::vector<Edge*>(list.edges, list.edges + list.count);
}

TEST(ActiveEdgeList, CompareEdgesOrdersByXThenSlopeAsSignedValues) {
    Edge a{0, 0, -5, 3, 0, 0}, b{0, 0, 2, -7, 0, 0}, c{0, 0, 2, 1, 0, 0}, d{0, 0, 2, 1, 9, 9};
    EXPECT_EQ(CompareEdges(&a, &b), -1);
    EXPECT_EQ(CompareEdges(&b, &a), 1);
    EXPECT_EQ(CompareEdges(&b, &c), -1);
    EXPECT_EQ(CompareEdges(&c, &d), 0);
}

TEST(ActiveEdgeList, EqualKeysPutTheNewestFirst) {
    std::vector<Edge> e = {
        {0, 0, 5, 0, 0, 0}, {0, 0, 5, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {0, 0, 5, 0, 0, 0}};
    ActiveEdgeList list;
    ASSERT_EQ(list.Init(4), Ok);
    Edge* batch[] = {&e[0], &e[1], &e[2]};
    list.Activate(batch, 3);
    EXPECT_EQ(Order(list), (std::vector<Edge*>{&e[2], &e[1], &e[0]}));
    Edge* later[] = {&e[3]};
    list.Activate(later, 1);
    EXPECT_EQ(Order(list), (std::vector<Edge*>{&e[2], &e[3], &e[1], &e[0]}));
    // Re-inserting in the current order reverses each run of equal keys.
    list.Resort();
    EXPECT_EQ(Order(list), (std::vector<Edge*>{&e[2], &e[0], &e[1], &e[3]}));
}

// Rows of activation, stepping, removal and re-sorting as the scan converters do them, with
// few distinct x and slope values so that ties and same-x runs with unordered slopes are
// common; the array list must give the linked list's order at every step.
TEST(ActiveEdgeList, MatchesTheLinkedListInsertionThroughRandomRows) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        const int total = 1 + int(rng() % 300);
        std::vector<Edge> pool(static_cast<size_t>(total));
        for (Edge& e : pool) {
            e = Edge{0, 0, Fixed(rng() % 8) << 30, (Fixed(rng() % 5) - 2) << 30, 0, 0};
        }
        ActiveEdgeList list;
        ASSERT_EQ(list.Init(total), Ok);
        LinkedModel model;
        int next = 0;
        while (next < total || list.count > 0) {
            const int batch = next < total ? int(rng() % std::min(40, total - next + 1)) : 0;
            std::vector<Edge*> added;
            for (int k = 0; k < batch; ++k) added.push_back(&pool[size_t(next + k)]);
            next += batch;
            list.Activate(added.data(), batch);
            for (Edge* e : added) model.Insert(e);
            ASSERT_EQ(Order(list), std::vector<Edge*>(model.edges.begin(), model.edges.end()));

            // Remove some, step the rest, note whether x went down anywhere.
            std::vector<bool> removed(size_t(total), false);
            int32_t kept = 0;
            bool resort = false;
            Fixed lastX = 0;
            for (int32_t i = 0; i < list.count; ++i) {
                Edge* e = list.edges[i];
                if (rng() % 8 == 0) {
                    removed[size_t(e - pool.data())] = true;
                    continue;
                }
                e->x += e->dxdy;
                if (e->x < lastX) {
                    resort = true;
                } else {
                    lastX = e->x;
                }
                list.edges[kept++] = e;
            }
            list.count = kept;
            model.edges.remove_if([&](Edge* e) { return removed[size_t(e - pool.data())]; });
            if (resort) {
                list.Resort();
                model.Resort();
            }
            ASSERT_EQ(Order(list), std::vector<Edge*>(model.edges.begin(), model.edges.end()));
        }
    }
}

TEST(ActiveEdgeList, LargeReversedListSortsLikeInsertion) {
    // Far from sorted: the insertion budget runs out and the rest is merge-sorted.
    std::mt19937 rng(3);
    std::vector<Edge> pool(5000);
    for (size_t i = 0; i < pool.size(); ++i) {
        pool[i] = Edge{0, 0, Fixed(5000 - i / 3) << 32, Fixed(rng() % 3) << 30, 0, 0};
    }
    ActiveEdgeList list;
    ASSERT_EQ(list.Init(int32_t(pool.size())), Ok);
    LinkedModel model;
    // Activate one at a time in x order so the list holds the edges as given.
    for (Edge& e : pool) {
        list.edges[list.count++] = &e;
        model.edges.push_back(&e);
    }
    list.Resort();
    model.Resort();
    EXPECT_EQ(Order(list), std::vector<Edge*>(model.edges.begin(), model.edges.end()));
}

// Insert, in arrays kept by the caller, against the linked list through random rows of a few
// new edges each, mixed with Activate, with the stepping, removal and re-sorting of the rows.
TEST(ActiveEdgeList, InsertionInKeptArraysMatchesTheLinkedList) {
    std::mt19937 rng(29);
    GrowableArray<Edge*> storage;
    for (int trial = 0; trial < 300; ++trial) {
        const int total = 1 + int(rng() % 80);
        std::vector<Edge> pool(static_cast<size_t>(total));
        for (Edge& e : pool) {
            e = Edge{0, 0, Fixed(rng() % 6) << 30, (Fixed(rng() % 5) - 2) << 29, 0, 0};
        }
        ActiveEdgeList list;
        ASSERT_EQ(list.InitIn(storage, total), Ok);
        LinkedModel model;
        int next = 0;
        while (next < total || list.count > 0) {
            const int batch = next < total ? int(rng() % std::min(6, total - next + 1)) : 0;
            std::vector<Edge*> added;
            for (int k = 0; k < batch; ++k) added.push_back(&pool[size_t(next + k)]);
            next += batch;
            if (rng() % 4 == 0) {
                list.Activate(added.data(), batch);
            } else {
                list.Insert(added.data(), batch);
            }
            for (Edge* e : added) model.Insert(e);
            ASSERT_EQ(Order(list), std::vector<Edge*>(model.edges.begin(), model.edges.end()));
            std::vector<bool> removed(size_t(total), false);
            int32_t kept = 0;
            bool resort = false;
            Fixed lastX = 0;
            for (int32_t i = 0; i < list.count; ++i) {
                Edge* e = list.edges[i];
                if (rng() % 6 == 0) {
                    removed[size_t(e - pool.data())] = true;
                    continue;
                }
                e->x += e->dxdy;
                if (e->x < lastX) {
                    resort = true;
                } else {
                    lastX = e->x;
                }
                list.edges[kept++] = e;
            }
            list.count = kept;
            model.edges.remove_if([&](Edge* e) { return removed[size_t(e - pool.data())]; });
            if (resort) {
                list.Resort();
                model.Resort();
            }
            ASSERT_EQ(Order(list), std::vector<Edge*>(model.edges.begin(), model.edges.end()));
        }
    }
}

}  // namespace
}  // namespace kx5
