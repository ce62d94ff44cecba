#pragma once

// The level as the game runs it, for benchmarks that measure it next to Detour's own
// crowd: the real city scene with its rival hordes and the bot, filled with civilians
// and rival zombies up to N units and played for 10 s (rivals roaming, civilians spread,
// fights under way). From then on every frame it plays is traced: where each agent it
// had at that moment is heading, so a bare crowd can follow the same destinations at
// the same moments of play.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Workers.h"
#include "engine/nav/NavComponents.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/CrowdDetail.h"
#include "game/level/StressUnits.h"
#include "game/registerGame.h"

namespace bench {

constexpr float kFrame = 1.0f / 60;

// The game level `levelNumber` with about `units` civilians and zombies in all.
struct Level {
    engine::MemoryStore store;
    engine::Engine engine{SHAMBLE_ASSET_DIR};
    bool ok = false;

    // apart: civilians on the west side, zombies on the east, so that every civilian
    // wanders (and searches for the nearest zombie every step) instead of fleeing.
    Level(int levelNumber, int units, float playSeconds, bool apart = false, bool detail = true) {
        engine::log::setStderrEnabled(false);
        engine::random::seed(42);
        store.setInt("level", levelNumber);
        engine.setStore(&store);
        game::registerGame(engine);
        game::enableAutoplay(engine);
        game::setCrowdDetail(engine, detail);
        std::string error;
        if (!engine.scenes().loadSceneNow("game", error)) return;
        engine.runFrame();
        const int have = this->units();
        if (units > have && game::addStressUnits(engine, units - have) == 0) return;
        if (apart) separate();
        for (int i = 0, n = static_cast<int>(playSeconds / kFrame); i < n; ++i) engine.runFrame();
        ok = true;
    }

    int units() const {
        return static_cast<int>(engine.findWithTag("zombie").size() + engine.findWithTag("people").size());
    }

    engine::nav::NavWorld& nav() { return engine.service<engine::NavSystem>().world(); }

private:
    void separate() {
        engine::nav::NavWorld& world = nav();
        for (const char* tag : {"people", "zombie"}) {
            float side = tag[0] == 'p' ? -1.0f : 1.0f;
            for (engine::GameObject* o : engine.findWithTag(tag)) {
                auto* agent = o->getComponent<engine::NavMeshAgent>();
                engine::Vec3 p = o->position();
                engine::Vec3 to = world.closestPoint({side * (25 + std::abs(p.x) * 0.75f), 0, p.z});
                if (agent) agent->warp(to);
                else o->setPosition(to);
            }
        }
    }
};

// One level at one unit count and what it did since measuring began.
struct LevelSession {
    // The agents the level had when measuring began, as they stood.
    struct StartAgent {
        engine::nav::AgentParams params;
        engine::Vec3 position, destination;
        bool hasPath = false;
    };
    // Where a starting agent was heading after one frame.
    struct Heading {
        engine::Vec3 to;
        enum State : std::uint8_t { Gone, Walking, Standing } state = Gone;
    };

    const int units;
    Level level;
    std::vector<StartAgent> start;
    std::vector<std::vector<Heading>> trace;  // by frame since the start, then by starting agent

    explicit LevelSession(int n) : units(n), level(7, n, 10) {
        if (!level.ok) return;
        engine::nav::NavWorld& world = level.nav();
        for (const auto& o : level.engine.objects()) {
            auto* a = o->getComponent<engine::NavMeshAgent>();
            if (!a || a->id() < 0) continue;
            const engine::nav::AgentId id = a->id();
            start.push_back({world.params(id), world.position(id), world.destination(id), world.hasPath(id)});
            agents_.push_back(a->gameObject().ref());
        }
    }

    bool ok() const { return level.ok; }

    // One frame of the level, traced (the trace is read after the frame, untimed by callers
    // that time the frame itself).
    void afterFrame() {
        engine::nav::NavWorld& world = level.nav();
        std::vector<Heading>& h = trace.emplace_back(agents_.size());
        for (size_t i = 0; i < agents_.size(); ++i) {
            engine::GameObject* o = agents_[i].get();
            auto* a = o ? o->getComponent<engine::NavMeshAgent>() : nullptr;
            if (!a || a->id() < 0) continue;
            h[i].to = world.destination(a->id());
            h[i].state = world.hasPath(a->id()) ? Heading::Walking : Heading::Standing;
        }
    }
    void tick() {
        level.engine.runFrame();
        afterFrame();
    }
    // Plays on, untimed, until the trace holds `frames` frames.
    void traceTo(size_t frames) {
        while (trace.size() < frames) tick();
    }

    // Wall seconds of the bare crowd's frames, by frame since the start (0: not timed).
    std::vector<double> bareSeconds;

private:
    std::vector<engine::Ref<engine::GameObject>> agents_;
};

// Detour's own crowd (serial) holding the agents the level had when measuring began:
// same mesh, positions, sizes, speeds and the game's agent and avoidance settings.
// Each frame it takes the destinations the level's agents had after that frame: a
// destination that moved past the level's own retarget distance is asked for again,
// a standing agent stands, an agent the level lost leaves.
class FollowingCrowd {
public:
    FollowingCrowd(engine::nav::NavWorld& world, const LevelSession& session) : session_(session) {
        const auto& agents = session.start;
        crowd_->init(static_cast<int>(agents.size()) + 1, world.settings().maxAgentRadius, world.navMesh());
        dtObstacleAvoidanceParams avoid;
        world.avoidanceParams(avoid);
        crowd_->setObstacleAvoidanceParams(0, &avoid);
        query_->init(world.navMesh(), 2048);
        retarget2_ = world.settings().retargetDistance * world.settings().retargetDistance;
        slots_.assign(agents.size(), -1);
        asked_.assign(agents.size(), {});
        walking_.assign(agents.size(), 0);
        for (size_t i = 0; i < agents.size(); ++i) {
            dtCrowdAgentParams p;
            world.crowdParams(agents[i].params, p);
            const engine::Vec3 at = agents[i].position;
            const float pos[3] = {at.x, at.y, at.z};
            slots_[i] = crowd_->addAgent(pos, &p);
            if (slots_[i] < 0) continue;
            ++agents_;
            if (agents[i].hasPath) ask(i, agents[i].destination);
        }
    }
    ~FollowingCrowd() {
        dtFreeNavMeshQuery(query_);
        dtFreeCrowd(crowd_);
    }
    FollowingCrowd(const FollowingCrowd&) = delete;
    FollowingCrowd& operator=(const FollowingCrowd&) = delete;

    int agents() const { return agents_; }
    int walking() const { return static_cast<int>(std::count(walking_.begin(), walking_.end(), 1)); }
    int reRequests() const { return reRequests_; }

    // The destinations after level frame `frame`, then one update.
    void step(size_t frame) {
        const auto& h = session_.trace[frame];
        for (size_t i = 0; i < h.size(); ++i) {
            const int s = slots_[i];
            if (s < 0) continue;
            switch (h[i].state) {
                case LevelSession::Heading::Gone:
                    crowd_->removeAgent(s);
                    slots_[i] = -1;
                    --agents_;
                    break;
                case LevelSession::Heading::Standing:
                    if (walking_[i]) {
                        crowd_->resetMoveTarget(s);
                        walking_[i] = 0;
                    }
                    break;
                case LevelSession::Heading::Walking:
                    if (!walking_[i] || engine::distanceSquared(h[i].to, asked_[i]) > retarget2_) {
                        ask(i, h[i].to);
                        ++reRequests_;
                    }
                    break;
            }
        }
        crowd_->update(kFrame, nullptr);
    }

private:
    void ask(size_t i, engine::Vec3 to) {
        const float t[3] = {to.x, to.y, to.z}, ext[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float nearest[3];
        query_->findNearestPoly(t, ext, crowd_->getFilter(0), &ref, nearest);
        asked_[i] = to;
        walking_[i] = ref && crowd_->requestMoveTarget(slots_[i], ref, nearest);
    }

    const LevelSession& session_;
    dtCrowd* crowd_ = dtAllocCrowd();
    dtNavMeshQuery* query_ = dtAllocNavMeshQuery();
    std::vector<int> slots_;  // by starting agent; -1 once gone
    std::vector<engine::Vec3> asked_;
    std::vector<std::uint8_t> walking_;
    float retarget2_ = 0;
    int agents_ = 0, reRequests_ = 0;
};

}  // namespace bench
