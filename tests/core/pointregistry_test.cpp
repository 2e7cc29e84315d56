#include "core/pointregistry.h"

#include "core/pointbatch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

using namespace qm;

namespace {

tsinglepoint P(const tpointregistry& r, int32_t n) {
    return r.GetPoint(n);
}

// The height of the subtree at node n; every node's balance must be the difference of its
// subtrees' heights, never more than one.
int CheckedHeight(const tpointindex& index, int32_t n) {
    if (n < 0) return 0;
    const tindexnode node = index.Node(n);
    const int hl = CheckedHeight(index, node.left), hr = CheckedHeight(index, node.right);
    EXPECT_EQ(node.balance, hr - hl) << "at " << n;
    EXPECT_LE(std::abs(hr - hl), 1) << "at " << n;
    return 1 + std::max(hl, hr);
}

// The index holds exactly the own points, in strictly ascending (x, y) order, as a balanced
// tree.
void ExpectIndexSound(const tpointregistry& r) {
    CheckedHeight(r.Index(), r.Index().Root());
    std::vector<int32_t> inOrder;
    std::vector<int32_t> pending;
    int32_t n = r.Index().Root();
    while (n >= 0 || !pending.empty()) {
        while (n >= 0) {
            pending.push_back(n);
            n = r.Index().Node(n).left;
        }
        n = pending.back();
        pending.pop_back();
        inOrder.push_back(r.Index().Node(n).item);
        n = r.Index().Node(n).right;
    }
    std::set<int32_t> own;
    for (int32_t i = 0; i < r.Count(); ++i)
        if (r.Rec(i).link < 0) own.insert(i);
    EXPECT_EQ(std::set<int32_t>(inOrder.begin(), inOrder.end()), own);
    for (size_t i = 1; i < inOrder.size(); ++i) {
        const tpointrec& a = r.Rec(inOrder[i - 1]);
        const tpointrec& b = r.Rec(inOrder[i]);
        // A coordinate that is not a number sorts after every number.
        const auto before = [](float u, float v) { return std::isnan(u) ? false : std::isnan(v) || u < v; };
        const auto same = [](float u, float v) { return u == v || (std::isnan(u) && std::isnan(v)); };
        EXPECT_TRUE(before(a.x, b.x) || (same(a.x, b.x) && before(a.y, b.y))) << "at " << i;
    }
}

int32_t BruteNearest(const tpointregistry& r, float qx, float qy, float limit) {
    int32_t best = -1;
    float bestD = limit;
    for (int32_t i = 0; i < r.Count(); ++i) {
        if (r.Rec(i).link >= 0) continue;
        const auto d = static_cast<float>(PointDistanceD2(qx, qy, r.Rec(i).x, r.Rec(i).y));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

std::set<int32_t> Visited(const tpointregistry& r, const tsinglerect& rect, uint8_t stopByte = 0) {
    std::set<int32_t> seen;
    r.VisitInRect(stopByte, rect, [&](const tpointrec&, int32_t n, bool&) { seen.insert(n); });
    return seen;
}

void ExpectStripCovered(const tpointregistry& r, const tsinglerect& rect) {
    const std::set<int32_t> seen = Visited(r, rect);
    for (int32_t i = 0; i < r.Count(); ++i) {
        const tpointrec& p = r.Rec(i);
        if (p.link < 0 && p.x >= rect.Left && p.x <= rect.Right) {
            EXPECT_TRUE(seen.count(i)) << i;
        }
    }
}

} // namespace

TEST(PointRegistry, EqualPointsShareOneVertex) {
    tpointregistry r;
    EXPECT_EQ(r.AddPoint(1, 2), 0);
    EXPECT_EQ(r.AddPoint(1, 2), 1);
    EXPECT_EQ(P(r, 1), (tsinglepoint{1, 2}));
    EXPECT_EQ(r.Rec(1).link, 0);

    r.MovePoint(1, 5, 5); // moves point 0, which record 1 shares
    EXPECT_EQ(P(r, 0), (tsinglepoint{5, 5}));
    EXPECT_EQ(P(r, 1), (tsinglepoint{5, 5}));

    // Equality is exact: the next single above 2 is a point of its own.
    const float above = std::nextafter(2.0f, 3.0f);
    EXPECT_EQ(r.AddPoint(1, above), 2);
    EXPECT_EQ(r.Rec(2).link, -1);

    // Moving onto another point merges for good: moving that one moves both.
    const int32_t q = r.AddPoint(9, 9);
    r.MovePoint(0, 9, 9);
    EXPECT_EQ(r.OwnPoint(1), q);
    r.MovePoint(q, -1, -1);
    for (int32_t n : {0, 1, q})
        EXPECT_EQ(P(r, n), (tsinglepoint{-1, -1})) << n;
    ExpectIndexSound(r);

    r.SetData(1, 42); // lands on the own point
    float x = 0, y = 0;
    int32_t data = 0;
    r.GetPointData(0, x, y, data);
    EXPECT_EQ(data, 42);
    EXPECT_EQ(r.Rec(q).data, 42);
    EXPECT_EQ(r.AddPointData(3, 4, 7), q + 1);
    r.GetPointData(q + 1, x, y, data);
    EXPECT_EQ(data, 7);
}

// Points moved about at random leave and enter the index over and over, removals of nodes
// with two children among them; the index stays sound and balanced, and every own point is
// found again where it now lies.
TEST(PointRegistry, MovesKeepTheIndexSoundAndBalanced) {
    std::mt19937 rng(5);
    tpointregistry r;
    for (int i = 0; i < 3000; ++i)
        r.AddPoint(float(rng() % 200), float(rng() % 200));
    for (int step = 1; step <= 4000; ++step) {
        const auto n = int32_t(rng() % uint32_t(r.Count()));
        const float x = float(rng() % 200), y = float(rng() % 200);
        if (step % 3 == 0)
            r.UnmergePoint(n, x, y);
        else
            r.MovePoint(n, x, y);
        if (step % 500 == 0) ExpectIndexSound(r);
    }
    for (int32_t n = 0; n < r.Count(); ++n) {
        if (r.Rec(n).link >= 0) continue;
        float distance = 0.5f, x = 0, y = 0;
        int32_t found = -1;
        ASSERT_TRUE(r.FindNearest(r.Rec(n).x, r.Rec(n).y, distance, found, x, y)) << n;
        EXPECT_EQ(found, n);
    }
}

TEST(PointRegistry, BadPointNumbersAreProgrammingErrors) {
    tpointregistry r;
    EXPECT_THROW(r.GetPoint(0), RecordStoreError);
    r.AddPoint(1, 1);
    for (int32_t n : {-1, 1, 5000})
        EXPECT_THROW(r.GetPoint(n), RecordStoreError) << n;
    EXPECT_THROW(r.MovePoint(3, 0, 0), RecordStoreError);
    EXPECT_THROW(r.SetData(3, 0), RecordStoreError);
    EXPECT_EQ(P(r, 0), (tsinglepoint{1, 1}));
}

TEST(PointRegistry, FindNearestAgreesWithAFullScan) {
    tpointregistry r;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(0, 1000);
    for (int i = 0; i < 3000; ++i) {
        const float x = std::round(coord(rng)); // whole numbers: many equal x and merged points
        r.AddPoint(x, std::round(coord(rng) / 10));
    }
    ExpectIndexSound(r);
    for (int q = 0; q < 300; ++q) {
        const float qx = coord(rng), qy = coord(rng) / 10;
        const float limit = q % 3 == 0 ? 5.0f : 1e9f;
        float distance = limit, x = -7, y = -7;
        int32_t n = 99;
        const bool found = r.FindNearest(qx, qy, distance, n, x, y);
        const int32_t expected = BruteNearest(r, qx, qy, limit);
        ASSERT_EQ(found, expected >= 0);
        if (!found) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(distance, limit);
            EXPECT_EQ(x, -7);
            continue;
        }
        // Of equally near points any may be reached first; the distance must agree.
        EXPECT_EQ(distance, static_cast<float>(PointDistanceD2(qx, qy, r.Rec(expected).x, r.Rec(expected).y)));
        EXPECT_EQ(x, r.Rec(n).x);
        EXPECT_EQ(y, r.Rec(n).y);
        EXPECT_EQ(r.Rec(n).link, -1);
    }
    float distance = 10, x = 0, y = 0;
    int32_t n = 0;
    EXPECT_FALSE(r.FindNearest(5000, 5000, distance, n, x, y));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(distance, 10);
}

TEST(PointRegistry, VisitInRectReachesEveryPointOfTheStrip) {
    tpointregistry r;
    for (int i = 0; i < 200; ++i)
        r.AddPoint(static_cast<float>(i % 50), static_cast<float>(i / 50));
    const tsinglerect strips[] = {{10, 0, 20, 0}, {0, -5, 0, 5}, {49, 0, 60, 0}, {-10, 0, -1, 0}, {12.5f, 0, 12.6f, 0}};
    for (const tsinglerect& s : strips)
        ExpectStripCovered(r, s);
    // A strip with no point may still reach nodes outside it.
    EXPECT_FALSE(Visited(r, {12.5f, 0, 12.6f, 0}).empty());

    EXPECT_TRUE(Visited(r, {0, 0, 100, 0}, 1).empty()); // the caller's stop byte
    int calls = 0;
    r.VisitInRect(uint8_t{0}, {0, 0, 100, 0}, [&](const tpointrec&, int32_t, bool& stop) { stop = ++calls == 3; });
    EXPECT_EQ(calls, 3);
}

TEST(PointRegistry, ForEachUniqueRewritesAndReindexes) {
    tpointregistry r;
    r.AddPoint(0, 0);
    r.AddPoint(0, 0); // linked: skipped
    r.AddPoint(10, 0);
    r.AddPoint(20, 0);
    std::vector<int32_t> seen;
    r.ForEachUnique([&](tpointrec& p, bool&) {
        seen.push_back(static_cast<int32_t>(p.x));
        p.x = 1000 - p.x; // a mirror: the order in x turns round
        p.y = p.x == 990 ? 5 : p.y;
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 10, 20}));
    EXPECT_EQ(P(r, 1), (tsinglepoint{1000, 0}));
    ExpectIndexSound(r);

    // Merging and both queries follow the new positions.
    EXPECT_EQ(r.OwnPoint(r.AddPoint(990, 5)), 2);
    float distance = 1, x = 0, y = 0;
    int32_t n = -1;
    EXPECT_TRUE(r.FindNearest(980.5f, 0, distance, n, x, y));
    EXPECT_EQ(n, 3);
    ExpectStripCovered(r, {985, 0, 995, 0});

    // A pass that lands two points on one position merges them into the lower number.
    r.ForEachUnique([](tpointrec& p, bool&) {
        p.x = 7;
        p.y = 7;
        return true;
    });
    for (int32_t i = 0; i < r.Count(); ++i)
        EXPECT_EQ(r.OwnPoint(i), 0) << i;
    ExpectIndexSound(r);

    // The stop flag ends the pass; a callback returning false writes nothing.
    int calls = 0;
    r.AddPoint(8, 8);
    r.ForEachUnique([&](tpointrec& p, bool& stop) {
        p.x = -1;
        stop = ++calls == 1;
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(P(r, 0), (tsinglepoint{7, 7}));
}

// A position that is not a number (a damaged file, a failed conversion) is a point of its
// own: it never swallows a real point, and the index stays ordered around it.
TEST(PointRegistry, NotANumberNeverMergesWithARealPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tpointregistry r;
    r.AddPoint(5, 5);
    const int32_t bad = r.AddPoint(nan, 5);
    EXPECT_EQ(r.Rec(bad).link, -1);
    const int32_t after = r.AddPoint(3, 3);
    EXPECT_EQ(r.Rec(after).link, -1);
    EXPECT_EQ(P(r, after), (tsinglepoint{3, 3}));
    r.AddPoint(1, nan);
    r.MovePoint(after, 5, 5); // still merges with the real point
    EXPECT_EQ(r.OwnPoint(after), 0);

    // A pass that yields no number for many points rebuilds a sound index.
    for (int i = 0; i < 200; ++i)
        r.AddPoint(static_cast<float>(i), static_cast<float>(i % 7));
    r.ForEachUnique([&](tpointrec& p, bool&) {
        if (static_cast<int>(p.x) % 3 == 0) p.x = nan;
        return true;
    });
    const int32_t fresh = r.AddPoint(1000, 1000);
    EXPECT_EQ(r.Rec(fresh).link, -1);
    float distance = 1e30f, x = 0, y = 0;
    int32_t n = -1;
    EXPECT_TRUE(r.FindNearest(999, 999, distance, n, x, y));
    EXPECT_EQ(n, fresh);
    ExpectIndexSound(r);
    ExpectStripCovered(r, {0, 0, 1000, 0});
    ExpectStripCovered(r, {50, 0, 60, 0});
}

TEST(PointRegistry, TrivialRoutines) {
    EXPECT_EQ(IntIdentity(-17), -17);
    int32_t target = 0;
    StoreIntValue(12, 99, target);
    EXPECT_EQ(target, 12);
    tpointregistry r;
    EXPECT_FLOAT_EQ(r.Index().Tolerance, 0.01f);
    EXPECT_EQ(r.Name(), "points");
}

// Appending every vertex unindexed and making the index once (the map reader's way) gives the
// records, links and queries that adding them one by one gives: on coincident vertices, on
// vertices one float step apart and on vertices far out, into an empty registry and into one
// that already holds points (a merged file); the same through a batch, large or small, ended or
// left by an exception.
TEST(PointRegistry, BulkLoadEqualsAddingOneByOne) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> where(0, 5000);
    std::vector<tsinglepoint> vertices;
    for (int i = 0; i < 20000; ++i) {
        tsinglepoint p{std::round(where(rng) * 100) / 100, std::round(where(rng) * 100) / 100};
        switch (rng() % 6) {
        case 0: // the end of an earlier line
            if (!vertices.empty()) p = vertices[rng() % vertices.size()];
            break;
        case 1: // one float step beside an earlier vertex
            if (!vertices.empty()) {
                p = vertices[rng() % vertices.size()];
                p.y = std::nextafter(p.y, 1e9f);
            }
            break;
        case 2: // far out, as a damaged or foreign file holds it
            p.x = (rng() % 2 ? 1 : -1) * 3.0e7f + p.x;
            break;
        case 3: // below the origin, zero of either sign, or no number at all
            switch (rng() % 4) {
            case 0:
                p = {-p.x, -p.y};
                break;
            case 1:
                p.x = rng() % 2 ? 0.0f : -0.0f;
                break;
            case 2:
                p.y = rng() % 2 ? 0.0f : -0.0f;
                break;
            default:
                (rng() % 2 ? p.x : p.y) = std::numeric_limits<float>::quiet_NaN();
                break;
            }
            break;
        default:
            break;
        }
        vertices.push_back(p);
    }

    // A rebuild after plain appends, and a batch: one rebuild when it is large beside the
    // points before it, one insert per point when it is small (the last 500), and a batch
    // left by an exception.
    enum class tway { Rebuild, Batch, BatchThrown };
    const struct {
        size_t already;
        tway way;
    } cases[] = {{0, tway::Rebuild},   {7000, tway::Rebuild},     {0, tway::Batch},          {7000, tway::Batch},
                 {19500, tway::Batch}, {7000, tway::BatchThrown}, {19500, tway::BatchThrown}};
    for (const auto& c : cases) {
        const size_t already = c.already;
        SCOPED_TRACE(already);
        SCOPED_TRACE(int(c.way));
        tpointregistry single, bulk;
        for (size_t i = 0; i < already; ++i) {
            single.AddPoint(vertices[i].x, vertices[i].y);
            bulk.AddPoint(vertices[i].x, vertices[i].y);
        }
        for (size_t i = already; i < vertices.size(); ++i)
            single.AddPoint(vertices[i].x, vertices[i].y);
        if (c.way == tway::Rebuild) {
            for (size_t i = already; i < vertices.size(); ++i) {
                const tpointrec rec{vertices[i].x, vertices[i].y, -1, 0};
                bulk.Append(&rec);
            }
            bulk.Index().Rebuild(bulk);
        } else if (c.way == tway::Batch) {
            tpointbatch batch(bulk);
            for (size_t i = already; i < vertices.size(); ++i)
                EXPECT_EQ(batch.Add(vertices[i].x, vertices[i].y), int32_t(i));
            batch.End();
            ExpectIndexSound(bulk);
        } else {
            EXPECT_THROW(
                {
                    tpointbatch batch(bulk);
                    for (size_t i = already; i < vertices.size(); ++i)
                        batch.Add(vertices[i].x, vertices[i].y);
                    throw std::runtime_error("a reader fails");
                },
                std::runtime_error);
        }

        ASSERT_EQ(bulk.Count(), single.Count());
        int merged = 0;
        for (int32_t n = 0; n < single.Count(); ++n) {
            const tpointrec &a = single.Rec(n), &b = bulk.Rec(n);
            ASSERT_EQ(std::memcmp(&b.x, &a.x, sizeof a.x), 0) << n;
            ASSERT_EQ(std::memcmp(&b.y, &a.y, sizeof a.y), 0) << n;
            ASSERT_EQ(b.link, a.link) << n;
            ASSERT_EQ(b.data, a.data) << n;
            merged += a.link >= 0;
        }
        EXPECT_GT(merged, 2000);
        ExpectIndexSound(bulk);

        for (int i = 0; i < 200; ++i) {
            const float qx = where(rng), qy = where(rng);
            float da = 30, db = 30, xa = 0, ya = 0, xb = 0, yb = 0;
            int32_t na = -1, nb = -1;
            EXPECT_EQ(bulk.FindNearest(qx, qy, db, nb, xb, yb), single.FindNearest(qx, qy, da, na, xa, ya));
            EXPECT_EQ(db, da);
            // Of two points at the same distance (one float step apart) either may come first:
            // the two trees differ in shape.
            if (nb != na) {
                EXPECT_EQ(float(PointDistanceD2(qx, qy, xb, yb)), float(PointDistanceD2(qx, qy, xa, ya)))
                    << nb << " " << na;
            }
        }
        const tsinglerect strip{1000, 0, 1200, 0};
        const auto inStrip = [&](const tpointregistry& r) {
            std::set<int32_t> seen;
            r.VisitInRect(uint8_t{0}, strip, [&](const tpointrec& p, int32_t n, bool&) {
                if (p.x >= strip.Left && p.x <= strip.Right) seen.insert(n);
            });
            return seen;
        };
        const std::set<int32_t> inBulk = inStrip(bulk);
        EXPECT_EQ(inBulk, inStrip(single));
        EXPECT_FALSE(inBulk.empty());
    }
}

// The number of nodes of the subtree at n, each node's left subtree checked to hold half of
// it (rounded down): the one tree the sorted points make when each range's middle is its root.
int32_t CheckedHalves(const tpointindex& index, int32_t n) {
    if (n < 0) return 0;
    const tindexnode node = index.Node(n);
    const int32_t left = CheckedHalves(index, node.left), right = CheckedHalves(index, node.right);
    EXPECT_EQ(left, (left + right + 1) / 2) << "at " << n;
    return left + right + 1;
}

// A rebuild links every point to the lowest-numbered point of its position and makes the
// perfectly balanced tree, whether the points are spread, crowd one x (one sort bucket of
// many), crowd a narrow strip of x or all stand at one spot.
TEST(PointRegistry, RebuildMergesIntoTheFirstPointAndBalancesExactly) {
    std::mt19937 rng(5);
    const struct {
        const char* what;
        int count;
        std::function<tsinglepoint(int)> at;
    } cases[] = {
        {"none", 0, nullptr},
        {"one", 1,
         [](int) {
             return tsinglepoint{3, 4};
         }},
        {"spread, every fifth repeating", 5000,
         [&](int i) {
             return i % 5 == 4 ? tsinglepoint{float(i % 97), float(i % 89)}
                               : tsinglepoint{float(rng() % 4000) / 4, float(rng() % 4000) / 4};
         }},
        {"one column", 700,
         [](int i) {
             return tsinglepoint{12.5f, float(i % 300) - 150};
         }},
        {"one spot", 90,
         [](int i) {
             return i % 2 ? tsinglepoint{-0.0f, 1} : tsinglepoint{0.0f, 1};
         }},
        // More points than a registry whose range the rebuild takes from a sample: the
        // farthest points stand where no sample falls.
        {"beyond the sampled range", 70000,
         [&](int i) {
             if (i % 64 == 5) return tsinglepoint{float(i % 2 ? 1 : -1) * (1e6f + float(i)), float(i % 3)};
             if (i % 10 == 9) return tsinglepoint{float(i % 101), float(i % 103)};
             return tsinglepoint{float(rng() % 40000) / 4, float(rng() % 40000) / 4};
         }},
        // A boundary along y: thousands of vertices in a strip of x a few centimetres wide,
        // a third of them repeating, with the coordinates that sort at the ends of the order.
        {"a crowded strip", 9000,
         [&](int i) {
             const float inf = std::numeric_limits<float>::infinity();
             switch (i % 9) {
             case 0:
                 return tsinglepoint{std::numeric_limits<float>::quiet_NaN(), float(i % 5)};
             case 1:
                 return tsinglepoint{i % 2 ? inf : -inf, float(i % 7)};
             case 2:
                 return tsinglepoint{1000.0f + float(i % 3) / 100, i % 2 ? 0.0f : -0.0f};
             default:
                 return i % 3 == 0 ? tsinglepoint{1000.0f + float(i % 17) / 100, float(i % 211)}
                                   : tsinglepoint{1000.0f + float(rng() % 5) / 100, float(rng() % 100000) / 8};
             }
         }},
        // Five neighbouring floats of x, far narrower than a bucket, beside two far points that
        // set the range: the strip's bucket is spread by x and y at once.
        {"a strip of five x values", 9000,
         [&](int i) {
             if (i < 2) return tsinglepoint{i ? 2000.0f : 0.0f, 0};
             float x = 1000.0f;
             for (int k = int(rng() % 5); k > 0; --k)
                 x = std::nextafter(x, 2000.0f);
             switch (i % 7) {
             case 0:
                 return tsinglepoint{x, std::numeric_limits<float>::quiet_NaN()};
             case 1:
                 return tsinglepoint{x, i % 2 ? -std::numeric_limits<float>::infinity() : -0.0f};
             case 2:
                 return tsinglepoint{x, float(i % 13)};
             default:
                 return tsinglepoint{x, float(rng() % 100000) / 8 - 6000};
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tpointregistry r;
        std::vector<tsinglepoint> points;
        for (int i = 0; i < c.count; ++i) {
            points.push_back(c.at(i));
            const tpointrec rec{points.back().x, points.back().y, -1, 0};
            r.Append(&rec);
        }
        r.Index().Rebuild(r);
        // Equal as the index compares: -0 is 0, and no number equals no number.
        const auto canonical = [](float v) {
            return std::isnan(v) ? std::numeric_limits<float>::quiet_NaN() : v + 0.0f;
        };
        const auto bits = [&](float v) { return std::bit_cast<uint32_t>(canonical(v)); };
        std::map<std::pair<uint32_t, uint32_t>, int> first;
        for (int i = 0; i < c.count; ++i) {
            const int at = first.emplace(std::pair(bits(points[i].x), bits(points[i].y)), i).first->second;
            ASSERT_EQ(r.Rec(i).link, at == i ? -1 : at) << i;
        }
        ExpectIndexSound(r);
        CheckedHalves(r.Index(), r.Index().Root());
    }
}

// Lines keep the measures of their vertices while their registry's generation stays: every
// write that can make a point number read another position changes it, the rest leaves it,
// and no two registries ever share one.
TEST(PointRegistry, TheGenerationChangesWhenAPointNumberMayReadAnotherPosition) {
    tpointregistry r, other;
    EXPECT_NE(r.Generation(), other.Generation());
    r.AddPoint(0, 0);
    r.AddPoint(10, 0);
    const struct {
        const char* what;
        std::function<void(tpointregistry&)> step;
        bool changes;
    } steps[] = {
        {"a point added", [](tpointregistry& g) { g.AddPoint(20, 0); }, false},
        {"a point added onto another", [](tpointregistry& g) { g.AddPoint(10, 0); }, false},
        {"data set", [](tpointregistry& g) { g.SetData(1, 7); }, false},
        {"a batch of points",
         [](tpointregistry& g) {
             tpointbatch batch(g);
             batch.Add(10, 0);
             batch.Add(30, 0);
         },
         false},
        {"the index made anew", [](tpointregistry& g) { g.Index().Rebuild(g); }, false},
        {"a pass that moves nothing",
         [](tpointregistry& g) {
             g.ForEachUnique([](tpointrec& p, bool&) {
                 p.data = 3;
                 return true;
             });
         },
         false},
        {"a point moved", [](tpointregistry& g) { g.MovePoint(0, 1, 1); }, true},
        {"a point moved onto another", [](tpointregistry& g) { g.MovePoint(0, 20, 0); }, true},
        {"a point parted", [](tpointregistry& g) { g.UnmergePoint(0, 5, 5); }, true},
        {"a pass that moves",
         [](tpointregistry& g) {
             g.ForEachUnique([](tpointrec& p, bool&) {
                 p.y += 1;
                 return true;
             });
         },
         true},
    };
    for (const auto& s : steps) {
        const uint64_t before = r.Generation();
        s.step(r);
        EXPECT_EQ(r.Generation() != before, s.changes) << s.what;
        EXPECT_NE(r.Generation(), other.Generation()) << s.what;
    }
}
