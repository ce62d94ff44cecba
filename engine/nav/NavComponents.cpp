#include "engine/nav/NavComponents.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/nav/Facing.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
constexpr int kMoveGrain = 128;  // agents per task: a few lookups and a turn each
// The bodies lie far apart in memory: the write-back asks for them this many agents ahead.
constexpr size_t kPrefetchAhead = 8;
}  // namespace

void NavGeometry::describe(Fields& f) {
    f.field("shape", &NavGeometry::shape);
    f.field("size", &NavGeometry::size, {0, 1000});
}

void NavGeometry::addTo(nav::StaticGeometry& g) const {
    const GameObject& o = gameObject();
    Vec3 s = scale(size, o.lossyScale());
    if (shape == Shape::Ground)
        g.addGround(o.position(), std::abs(s.x) * 0.5f, std::abs(s.z) * 0.5f);
    else
        g.addBox(o.position(), {std::abs(s.x) * 0.5f, std::abs(s.y) * 0.5f, std::abs(s.z) * 0.5f}, o.rotation());
}

void NavLink::describe(Fields& f) {
    f.field("end", &NavLink::end, {-10000, 10000});
    f.field("endObject", &NavLink::endObject);
    f.field("radius", &NavLink::radius, {0, 100});
    f.field("bidirectional", &NavLink::bidirectional);
}

nav::OffMeshLink NavLink::link() const {
    return {gameObject().position(), endObject ? endObject->position() : end, radius, bidirectional};
}

void NavMeshSettings::describe(Fields& f) {
    using S = nav::NavSettings;
    f.field("cellSize", &NavMeshSettings::settings, &S::cellSize, {0.05, 5});
    f.field("cellHeight", &NavMeshSettings::settings, &S::cellHeight, {0.05, 5});
    f.field("agentRadius", &NavMeshSettings::settings, &S::agentRadius, {0, 10});
    f.field("agentHeight", &NavMeshSettings::settings, &S::agentHeight, {0.1, 20});
    f.field("agentMaxClimb", &NavMeshSettings::settings, &S::agentMaxClimb, {0, 20});
    f.field("avoidance", &NavMeshSettings::settings, &S::avoidance);
}

// ---- the system --------------------------------------------------------------------

NavSystem::NavSystem(Engine& engine) : engine_(engine) {
    engine_.addSystem(Stage::Navigation, [this] { step(); });
    engine_.addSceneLoadedListener([this](const std::string&) { rebuild(); });
}

NavSystem::Input NavSystem::collect() const {
    Input in;
    for (const auto& o : engine_.objects()) {
        if (!o->activeInHierarchy() || o->removalPending()) continue;
        for (const auto& c : o->components()) {
            if (auto* g = dynamic_cast<NavGeometry*>(c.get())) g->addTo(in.geometry);
            else if (auto* l = dynamic_cast<NavLink*>(c.get())) in.links.push_back(l->link());
            else if (auto* s = dynamic_cast<NavMeshSettings*>(c.get())) {
                in.settingsObject = o.get();
                in.settings = s->settings;
            }
        }
    }
    return in;
}

bool NavSystem::rebuild() {
    const Input in = collect();
    const auto& [geometry, links, settings, settingsObject] = in;
    if (geometry.triangles.empty()) return false;  // a scene without walkable ground has no agents
    std::string error;
    // A build drops every agent: they are placed again on the new mesh.
    for (NavMeshAgent* a : agents_) a->id_ = -1;
    unplacedInList_ = agents_.size();
    framesWaited_ = 0;  // a new mesh counts its crowd steps afresh
    waitedDt_ = 0;
    if (!world_.build(geometry, links, settings, error)) {
        // Name the data the settings came from, so the fault can be found in the files.
        const auto* source = settingsObject ? settingsObject->source().get() : nullptr;
        log::error(source && source->file ? source->file->describe(source->pointer(), error) : error);
        return false;
    }
    log::info("navigation mesh: " + std::to_string(world_.polygonCount()) + " polygons, " +
              std::to_string(links.size()) + " links");
    for (NavMeshAgent* a : agents_) place(*a);
    return true;
}

void NavSystem::place(NavMeshAgent& a) {
    if (!world_.isBuilt()) return;
    Vec3 p = a.gameObject().position() - Vec3::up() * a.baseOffset;
    a.id_ = world_.addAgent(p, a.params);
    if (a.id_ >= 0) --unplacedInList_;
    if (a.id_ < 0) {
        // Tried again a few times a second; said once.
        if (!a.everUnplaced_) {
            a.everUnplaced_ = true;
            ++unplaced_;
            log::warning("navigation: '" + a.gameObject().name() + "' could not be placed on the mesh");
        }
        return;
    }
    if (a.hasPendingDestination_) {
        world_.setDestination(a.id_, a.pendingDestination_);
        a.hasPendingDestination_ = false;
    }
}

void NavSystem::add(NavMeshAgent& a) {
    a.system_ = this;
    agents_.add(a);
    if (a.id_ < 0) ++unplacedInList_;
    place(a);
}

void NavSystem::remove(NavMeshAgent& a) {
    agents_.remove(a);
    if (a.id_ < 0) --unplacedInList_;
    if (a.id_ >= 0 && world_.isBuilt()) world_.removeAgent(a.id_);
    a.id_ = -1;
    a.system_ = nullptr;
}

void NavSystem::step() {
    if (!world_.isBuilt() || agents_.empty()) return;
    waitedDt_ += engine_.time().frameDt;
    if (++framesWaited_ < framesPerStep_) return;
    const float dt = waitedDt_;
    framesWaited_ = 0;
    waitedDt_ = 0;
    world_.update(dt);
    // An unplaced agent stands still, so a try every step would mostly ask the mesh the
    // same question again; a few tries a second find those that were moved or given room.
    if (unplacedInList_ > 0 && ++retryCountdown_ >= kRetrySteps) {
        retryCountdown_ = 0;
        for (NavMeshAgent* a : agents_)
            if (a->id_ < 0) place(*a);
    }
    // Where each body goes and how it turns, on the workers: reads of the navigation world
    // and of each agent's own object. The bodies then move on the workers too, in a pose
    // pass; a body with a parent reads the parent's cached matrix as it moves, so those
    // move afterwards, here, in list order.
    const size_t n = agents_.size();
    moves_.resize(n);
    parallelFor(static_cast<int>(n), kMoveGrain, [&](int b, int e, int) {
        for (int i = b; i < e; ++i) plan(*agents_[static_cast<size_t>(i)], dt, moves_[static_cast<size_t>(i)]);
    });
    {
        Engine::PosePass pass(engine_);
        parallelFor(static_cast<int>(n), kMoveGrain, [&](int b, int e, int) {
            for (int i = b; i < e; ++i) {
                const size_t k = static_cast<size_t>(i);
                if (k + kPrefetchAhead < static_cast<size_t>(e)) {
                    const char* ahead = reinterpret_cast<const char*>(moves_[k + kPrefetchAhead].object);
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 64);
                    __builtin_prefetch(&agents_[k + kPrefetchAhead]->facing_);
                }
                if (!moves_[k].object->parent()) apply(*agents_[k], moves_[k]);
            }
        });
    }
    for (size_t i = 0; i < n; ++i)
        if (moves_[i].object->parent()) apply(*agents_[i], moves_[i]);
}

void NavSystem::apply(NavMeshAgent& a, const Move& m) {
    GameObject& o = *m.object;
    if (m.turn) {
        o.setRotation(m.rotation);
        a.facing_ = o.localRotation();
    }
    if (m.move) o.setPosition(m.position);
}

void NavSystem::plan(NavMeshAgent& a, float dt, Move& m) const {
    m.object = &a.gameObject();
    m.turn = m.move = false;
    if (a.id_ < 0) return;
    const GameObject& o = *m.object;
    const bool carried = !a.params.autoTraverseLinks && world_.isOnLink(a.id_);
    // The body turns toward where it walks unless game code turned it since the last step.
    const Quat now = o.localRotation();
    const bool turnedByGame = a.hasFacing_ && !(now == a.facing_);
    a.hasFacing_ = true;
    a.facing_ = now;
    if (!turnedByGame) {
        Vec3 heading;
        bool face = true;
        if (carried) {
            heading = world_.linkEnd(a.id_) - world_.linkStart(a.id_);  // carried across: along the link
        } else {
            heading = world_.velocity(a.id_);
            face = heading.x * heading.x + heading.z * heading.z >= nav::kFacingMinSpeed * nav::kFacingMinSpeed;
        }
        if (face) {
            m.turn = true;
            m.rotation = nav::turnToward(o.rotation(), heading, a.angularSpeed * dt);
        }
    }
    // While the game carries a body across a link, the body is the game's to move.
    if (carried) return;
    m.move = true;
    m.position = world_.position(a.id_) + Vec3::up() * a.baseOffset;
}

NavStats NavSystem::stats() const {
    NavStats s;
    s.unplaced = unplaced_;
    s.refusedDestinations = world_.refusedDestinations();
    s.redirectedDestinations = world_.redirectedDestinations();
    s.stalledLeaders = stalledLeaders_;
    int moving = 0, away = 0;
    for (const NavMeshAgent* a : agents_) {
        if (a->id_ < 0) {
            ++s.unplacedNow;
            continue;
        }
        Vec3 v = world_.velocity(a->id_);
        // Counted as moving well above the speed at which bodies start to turn.
        if (v.x * v.x + v.z * v.z < 0.25f) continue;
        ++moving;
        if (nav::facingError(a->gameObject().rotation(), v) > 45) ++away;
    }
    s.facingAway = moving ? static_cast<double>(away) / moving : 0.0;
    return s;
}

void writeNavReport(Engine& engine, nlohmann::json& report) {
    NavSystem& nav = engine.service<NavSystem>();
    if (!nav.world().isBuilt()) return;
    NavStats s = nav.stats();
    report["nav"] = {{"unplaced", s.unplaced},
                     {"unplacedNow", s.unplacedNow},
                     {"refusedDestinations", s.refusedDestinations},
                     {"redirectedDestinations", s.redirectedDestinations},
                     {"stalledLeaders", s.stalledLeaders},
                     {"facingAway", s.facingAway}};
}

// ---- the agent ------------------------------------------------------------------------

void NavMeshAgent::describe(Fields& f) {
    using P = nav::AgentParams;
    f.field("speed", &NavMeshAgent::params, &P::speed, {0, 1000});
    f.field("acceleration", &NavMeshAgent::params, &P::acceleration, {0, 10000});
    f.field("radius", &NavMeshAgent::params, &P::radius, {0, 100});
    f.field("height", &NavMeshAgent::params, &P::height, {0.01, 20});
    f.field("stoppingDistance", &NavMeshAgent::params, &P::stoppingDistance, {0, 1000});
    f.field("baseOffset", &NavMeshAgent::baseOffset, {-100, 100});
    f.field("autoTraverseOffMeshLink", &NavMeshAgent::params, &P::autoTraverseLinks);
    f.field("angularSpeed", &NavMeshAgent::angularSpeed, {0, 36000});
}

void NavMeshAgent::onEnable() { gameObject().engine().service<NavSystem>().add(*this); }
void NavMeshAgent::onDisable() {
    if (system_) system_->remove(*this);
}
void NavMeshAgent::onDestroy() { onDisable(); }

void NavMeshAgent::setDestination(Vec3 target) {
    if (id_ >= 0) {
        system_->world().setDestination(id_, target);
    } else {
        pendingDestination_ = target;
        hasPendingDestination_ = true;
    }
}

Vec3 NavMeshAgent::destination() const {
    if (id_ >= 0) return system_->world().destination(id_);
    return hasPendingDestination_ ? pendingDestination_ : gameObject().position();
}

Vec3 NavMeshAgent::velocity() const { return id_ >= 0 ? system_->world().velocity(id_) : Vec3{}; }

void NavMeshAgent::setSpeed(float s) {
    params.speed = s;
    if (id_ >= 0) system_->world().setSpeed(id_, s);
}

void NavMeshAgent::setAutoTraverseOffMeshLink(bool on) {
    params.autoTraverseLinks = on;
    if (id_ >= 0) system_->world().setAutoTraverseLinks(id_, on);
}

bool NavMeshAgent::isOnOffMeshLink() const { return id_ >= 0 && system_->world().isOnLink(id_); }
Vec3 NavMeshAgent::offMeshLinkStart() const { return id_ >= 0 ? system_->world().linkStart(id_) : Vec3{}; }
Vec3 NavMeshAgent::offMeshLinkEnd() const { return id_ >= 0 ? system_->world().linkEnd(id_) : Vec3{}; }

void NavMeshAgent::completeOffMeshLink() {
    if (id_ >= 0) system_->world().completeLink(id_);
}

void NavMeshAgent::warp(Vec3 position) {
    if (id_ >= 0) system_->world().warp(id_, position - Vec3::up() * baseOffset);
    gameObject().setPosition(position);
}

float NavMeshAgent::remainingDistance() const { return id_ >= 0 ? system_->world().remainingDistance(id_) : 0.0f; }

}  // namespace engine

namespace engine {

namespace {
// Seconds over which a held object's progress is judged, the least it must have been
// moved in that time, and the share of that it must have got.
constexpr float kStallWindow = 2.5f, kStallMinAsked = 1.5f, kStallShare = 0.35f;
}  // namespace

void StayOnNavMesh::lateUpdate() {
    NavSystem& nav = gameObject().engine().service<NavSystem>();
    if (!nav.world().isBuilt()) return;
    const Vec3 p = gameObject().position();
    // From where it stood, along the surface: it slides along walls and cannot slip
    // through one onto mesh it is not connected to.
    Vec3 q = placed_ ? nav.world().moveAlongSurface(last_, p) : nav.world().closestPoint(p);
    if (placed_) {
        auto flat = [](Vec3 a, Vec3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); };
        asked_ += flat(p, last_);
        got_ += flat(q, last_);
        window_ += gameObject().engine().time().deltaTime;
        if (window_ >= kStallWindow) {
            stalled_ = asked_ > kStallMinAsked && got_ < kStallShare * asked_;
            asked_ = got_ = window_ = 0;
        }
    }
    placed_ = true;
    last_ = q;
    if ((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z) > 1e-8f) gameObject().setPosition({q.x, p.y, q.z});
}

void NavMeshAgent::setDetail(nav::Detail detail) {
    if (system_ && id_ >= 0) system_->world().setDetail(id_, detail);
}

}  // namespace engine
