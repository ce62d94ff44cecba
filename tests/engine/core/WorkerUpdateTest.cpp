// Updates that a component type runs on the workers: each exactly once a frame, after
// the others, with poses, cached matrices and the nearest-object index as correct as
// if one thread had made every move.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/NearestIndex.h"
#include "engine/core/Workers.h"

using namespace engine;

namespace {

// Walks its own object by `step` each frame, in two half steps with a read of its own
// world matrix between them, as effects read their pose as they go.
class Drifter : public Component {
public:
    static constexpr bool kUpdateOnWorkers = true;
    Vec3 step{1, 0, 0};
    int updates = 0;
    Vec3 seenAfterHalf{};  // the world matrix's origin after the first half step
    void update() override {
        ++updates;
        GameObject& o = gameObject();
        o.setPosition(o.position() + step * 0.5f);
        seenAfterHalf = o.worldMatrix().transformPoint({});
        o.setPosition(o.position() + step * 0.5f);
    }
};

// An ordinary update that notes where the first drifter stands when it runs.
class Watcher : public Component {
public:
    GameObject* watched = nullptr;
    std::vector<float> seen;
    void update() override { seen.push_back(watched->position().x); }
};

struct RestoreWorkers {
    int count = workerCount();
    ~RestoreWorkers() { setWorkerCount(count); }
};

}  // namespace

TEST(EngineWorkerUpdates, RunOnceAfterTheOthersWithPosesAndIndexAsIfInOrder) {
    RestoreWorkers restore;
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        setWorkerCount(workers);
        Engine e;
        constexpr int kRoots = 3000;
        std::vector<Drifter*> drifters;
        std::vector<GameObject*> carried;  // a child under each of the first roots, moved by its parent alone
        for (int i = 0; i < kRoots; ++i) {
            GameObject& o = e.createObject("d");
            o.setTag("drift");
            o.setPosition({0, 0, static_cast<float>(i)});
            drifters.push_back(&o.addComponent<Drifter>());
            if (i < 50) {
                GameObject& c = e.createObject("c", &o);
                c.setLocalPosition({0, 1, 0});
                (void)c.position();  // its cached matrix, from before the moves
                carried.push_back(&c);
            }
        }
        // Drifters under a parent: they run after the roots, on this thread.
        GameObject& holder = e.createObject("holder");
        holder.setPosition({0, 0, -10});
        Drifter& child = e.createObject("child", &holder).addComponent<Drifter>();
        drifters[7]->setEnabled(false);
        Watcher& watcher = e.createObject("watcher").addComponent<Watcher>();
        watcher.watched = &drifters[0]->gameObject();

        NearestIndex index(e);
        std::vector<Vec3> want(kRoots);
        for (int i = 0; i < kRoots; ++i) want[static_cast<size_t>(i)] = {0, 0, static_cast<float>(i)};
        for (int frame = 1; frame <= 3; ++frame) {
            // Drifter 20 leaves in the last frame, so that an index still holding the
            // frame before's places would answer with it.
            if (frame == 3) drifters[20]->step = {0, 0, 1000};
            e.tick(1.0f / 60);
            EXPECT_EQ(watcher.seen.back(), static_cast<float>(frame - 1)) << "ordinary updates run first";
            for (int i = 0; i < kRoots; ++i) {
                const size_t k = static_cast<size_t>(i);
                const Drifter& d = *drifters[k];
                const Vec3 from = want[k];
                if (i != 7) want[k] = want[k] + d.step;
                ASSERT_EQ(d.updates, i == 7 ? 0 : frame) << i;
                ASSERT_EQ(d.gameObject().position(), want[k]) << i;
                ASSERT_EQ(d.gameObject().worldMatrix().transformPoint({}), want[k]) << "a stale cached matrix, " << i;
                if (i != 7) {
                    ASSERT_EQ(d.seenAfterHalf, from + d.step * 0.5f) << i;
                }
            }
            for (size_t i = 0; i < carried.size(); ++i)
                ASSERT_EQ(carried[i]->position(), (want[i] + Vec3{0, 1, 0})) << "a child kept its parent's old pose, " << i;
            EXPECT_EQ(child.updates, frame);
            EXPECT_EQ(child.gameObject().position().x, static_cast<float>(frame));
            NearestQuery q;
            q.point = {static_cast<float>(frame) - 0.5f, 0, 20.2f};
            GameObject* found = index.nearest("drift", q);
            EXPECT_EQ(found, nearestByScan(e, "drift", q)) << "frame " << frame;
            EXPECT_EQ(found, &drifters[frame < 3 ? 20 : 21]->gameObject()) << "frame " << frame;
        }
    }
}
