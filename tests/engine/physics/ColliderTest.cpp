#include <gtest/gtest.h>

#include "engine/core/Workers.h"
#include "engine/physics/Collider.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

class ContactLog : public Component {
public:
    std::vector<std::string> touched;
    void onTriggerEnter(Collider& other) override { touched.push_back(other.gameObject().name()); }
};

const bool registered = [] {
    ComponentType::registerAs<ContactLog>("ContactLog");
    return true;
}();

const char* kScene = R"({"objects": [
  {"name": "Trigger", "position": [0, 0, 0], "components": [
     {"type": "Collider", "shape": "Sphere", "radius": 1, "isTrigger": true}, {"type": "ContactLog"}]},
  {"name": "Walker", "position": [10, 0, 0], "components": [
     {"type": "Collider", "shape": "Capsule", "radius": 0.4, "height": 1.8}, {"type": "ContactLog"}]},
  {"name": "Wall", "position": [20, 0, 0], "components": [
     {"type": "Collider", "shape": "Box", "size": [1, 1, 1]}, {"type": "ContactLog"}]}]})";

}  // namespace

TEST(Collider, EnterReachesBothObjectsOncePerContact) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", kScene)) << w.lastError;
    GameObject* walker = w.engine.find("Walker");
    auto* tLog = w.engine.find("Trigger")->getComponent<ContactLog>();
    auto* wLog = walker->getComponent<ContactLog>();
    w.frames(5);
    EXPECT_TRUE(tLog->touched.empty());
    walker->setPosition({0.5f, 0, 0});
    w.frames(30);  // staying in contact tells nobody again
    EXPECT_EQ(tLog->touched, std::vector<std::string>{"Walker"});
    EXPECT_EQ(wLog->touched, std::vector<std::string>{"Trigger"});
    walker->setPosition({10, 0, 0});
    w.frames(3);
    walker->setPosition({0.5f, 0, 0});
    w.frames(3);
    EXPECT_EQ(tLog->touched.size(), 2u);  // leaving and coming back is a new contact

    // Two solids never report.
    GameObject* wall = w.engine.find("Wall");
    walker->setPosition({20, 0, 0.5f});
    w.frames(3);
    EXPECT_TRUE(wall->getComponent<ContactLog>()->touched.empty());
}

TEST(Collider, DisabledCollidersAndInactiveObjectsTakePartInNothing) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", kScene)) << w.lastError;
    GameObject* walker = w.engine.find("Walker");
    auto* tLog = w.engine.find("Trigger")->getComponent<ContactLog>();
    auto* collider = walker->getComponent<Collider>();
    collider->setEnabled(false);
    walker->setPosition({0.5f, 0, 0});
    w.frames(10);
    EXPECT_TRUE(tLog->touched.empty());
    collider->setEnabled(true);  // switched on inside the volume: a new contact
    w.frames(2);
    EXPECT_EQ(tLog->touched.size(), 1u);

    collider->setEnabled(false);
    collider->setEnabled(true);  // within one frame: the old contact ended all the same
    w.frames(2);
    EXPECT_EQ(tLog->touched.size(), 2u);

    walker->setPosition({10, 0, 0});
    w.frames(2);
    walker->setActive(false);
    walker->setPosition({0.5f, 0, 0});
    w.frames(5);
    EXPECT_EQ(tLog->touched.size(), 2u);
}

// Colliders are re-posed only when their object moved: moving a parent, turning or
// scaling the collider's own object must still count as moving it.
TEST(Collider, MovedParentsTurnsAndScalesStillMoveTheCollider) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", kScene)) << w.lastError;
    GameObject* walker = w.engine.find("Walker");
    auto* tLog = w.engine.find("Trigger")->getComponent<ContactLog>();
    GameObject& carrier = w.engine.createObject("Carrier");
    carrier.setPosition({30, 0, 0});
    walker->setParent(&carrier);
    walker->setLocalPosition({});
    w.frames(3);
    ASSERT_TRUE(tLog->touched.empty());
    carrier.setPosition({0.5f, 0, 0});  // the walker rides along into the trigger
    w.frames(3);
    EXPECT_EQ(tLog->touched.size(), 1u);

    // A long box reaching into the trigger only once it is turned, then once it is scaled.
    GameObject* wall = w.engine.find("Wall");
    wall->setParent(nullptr);
    wall->setPosition({0, 0, 3});
    w.frames(3);
    wall->setLocalScale({1, 1, 5});
    w.frames(3);
    EXPECT_EQ(tLog->touched.size(), 2u);
    wall->setPosition({3, 0, 0});
    w.frames(3);
    wall->setRotation(Quat::euler(0, 90, 0));
    w.frames(3);
    EXPECT_EQ(tLog->touched.size(), 3u);
}

// Poses go to the world on several workers once there are many colliders: every walker
// that steps into its own trigger is seen there, and only there, whether the walker is a
// root object or rides on a moving parent.
TEST(Collider, ManyMovedCollidersOnSeveralWorkersAllMeetTheirTriggers) {
    const int before = workerCount();
    setWorkerCount(4);
    GameWorld w;
    const int pairs = 800;
    std::string scene = R"({"objects": [)";
    for (int i = 0; i < pairs; ++i) {
        const std::string x = std::to_string(i * 10);
        if (i) scene += ",";
        scene += R"({"name": "T)" + std::to_string(i) + R"(", "position": [)" + x + R"(, 0, 0], "components": [
            {"type": "Collider", "shape": "Sphere", "radius": 1, "isTrigger": true}, {"type": "ContactLog"}]},
          {"name": "Carrier)" + std::to_string(i) + R"(", "position": [)" + x + R"(, 0, 50], "children": [
            {"name": "W)" + std::to_string(i) + R"(", "position": [0, 0, 0], "components": [
              {"type": "Collider", "shape": "Sphere", "radius": 0.4}]}]})";
    }
    scene += "]}";
    ASSERT_TRUE(w.load("s", scene)) << w.lastError;
    w.frames(3);
    for (int i = 0; i < pairs; ++i) {
        // Odd walkers step off their carrier and in as root objects; even ones are carried.
        if (i % 2) {
            GameObject* walker = w.engine.find("W" + std::to_string(i));
            walker->setParent(nullptr, true);
            walker->setPosition({i * 10.0f + 0.5f, 0, 0});
        } else {
            w.engine.find("Carrier" + std::to_string(i))->setPosition({i * 10.0f - 0.5f, 0, 0});
        }
    }
    w.frames(3);
    for (int i = 0; i < pairs; ++i)
        EXPECT_EQ(w.engine.find("T" + std::to_string(i))->getComponent<ContactLog>()->touched,
                  std::vector<std::string>{"W" + std::to_string(i)})
            << i;
    setWorkerCount(before);
}
