#include <gtest/gtest.h>

#include <map>

#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Reel.h"
#include "engine/ui/Widgets.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CrateOdds.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/registerGame.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

// The shipped crate scene, loaded from the game's own assets.
struct CrateScene {
    audio::NullAudio audio;  // outlives the engine whose sources it serves
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    CrateOpenerManager* opener = nullptr;

    CrateScene() {
        engine.setAudio(&audio);
        game::registerGame(engine);
        std::string error;
        EXPECT_TRUE(engine.scenes().loadSceneNow("crates", error)) << error;
        engine.tick(1.0f / 60);
        GameObject* root = engine.findByPath("/Canvas/Crates");
        opener = root ? root->getComponent<CrateOpenerManager>() : nullptr;
        EXPECT_NE(opener, nullptr);
    }
    GameObject& at(const std::string& path) {
        GameObject* o = engine.findByPath("/Canvas/Crates/" + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool press(const std::string& path) { return at(path).getComponent<ui::Button>()->click(); }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    // Ticks until the prize line is logged; the game time it took, or -1.
    double untilPrize(LogCapture& log, float dt = 1.0f / 60, int most = 2000) {
        const double from = engine.time().frameTime;
        for (int i = 0; i < most; ++i) {
            engine.tick(dt);
            if (log.contains(LogLevel::Info, "You won: ")) return engine.time().frameTime - from;
        }
        return -1;
    }
    int plays(const std::string& clip) const {
        int n = 0;
        for (const auto& p : audio.plays()) n += p.clip == clip;
        return n;
    }
};

TEST(CrateScreen, ShowsEachCratesOddsFromTheCrateBeforeItIsOpened) {
    CrateScene s;
    const char* pictures[] = {"reward_common", "reward_rare", "reward_epic"};
    const char* percent[] = {"60%", "30%", "10%"};
    for (int n = 1; n <= 3; ++n) {
        const std::string card = "Choose/Crate" + std::to_string(n);
        EXPECT_EQ(s.at(card + "/Name").getComponent<ui::Text>()->text(), "Crate " + std::to_string(n));
        for (int row = 0; row < 3; ++row) {
            const std::string r = card + "/Odds/Row" + std::to_string(row);
            EXPECT_EQ(s.at(r + "/Label").getComponent<ui::Text>()->text(), percent[row]) << r;
            EXPECT_EQ(s.at(r + "/Icon").getComponent<ui::Image>()->sprite().name, pictures[row]) << r;
        }
    }
    // Read from the crate: change it and the card says so.
    CrateManager::crate2->setProbabiltyOfCrateItem("crate1", 55.5f);
    s.at("Choose/Crate2").getComponent<CrateOdds>()->refresh();
    EXPECT_EQ(s.at("Choose/Crate2/Odds/Row0/Label").getComponent<ui::Text>()->text(), "55.5%");
    CrateManager::buildCatalogue();
    EXPECT_EQ(oddsText(100.0f / 3), "33.33%");
}

// A press runs the whole opening in game time: 2 s spinning, 1.5 s settling on
// the prize, then the prize panel and its log line; Take it goes back to choosing.
TEST(CrateScreen, AnOpeningSpinsSettlesOnThePrizeAndIsTaken) {
    CrateScene s;
    LogCapture log;
    ui::Reel* reel = s.at("Open/Window/Reel").getComponent<ui::Reel>();
    const int reelSize = static_cast<int>(s.opener->images.size());
    ASSERT_GT(reelSize, s.opener->wonIndex);
    // The prize is the draw for wonIndex: rolled 95 (the third reward); every other place rolls 1.
    std::vector<int> rolls(static_cast<size_t>(reelSize), 1);
    rolls[static_cast<size_t>(s.opener->wonIndex)] = 95;
    random::ScriptedDraws draws({rolls[0], rolls[1], rolls[2], rolls[3], rolls[4], rolls[5], rolls[6], rolls[7]});
    ASSERT_EQ(reelSize, 8) << "the rolls above fill a reel of 8";
    const double pressedAt = s.engine.time().frameTime;
    ASSERT_TRUE(s.press("Choose/Crate1"));
    EXPECT_EQ(draws.remaining(), 0u);
    EXPECT_FALSE(s.shown("Choose"));
    EXPECT_TRUE(s.shown("Open"));
    EXPECT_EQ(s.plays("crate_spin"), 1);
    EXPECT_EQ(s.opener->wonItem, "crate3");
    EXPECT_EQ(s.opener->spriteOnWon->sprite().name, "reward_epic");
    for (int j = 0; j < reelSize; ++j)
        EXPECT_EQ(s.opener->images[static_cast<size_t>(j)]->sprite().name,
                  j == s.opener->wonIndex ? "reward_epic" : "reward_common");

    // Spinning: the strip moves from frame to frame while "open" holds.
    s.engine.tick(1.0f / 60);
    const float early = reel->offset();
    for (int i = 0; i < 30; ++i) s.engine.tick(1.0f / 60);
    EXPECT_GT(reel->offset() - early, 4) << "the reel should be running at several pictures a second";
    EXPECT_TRUE(s.opener->anim->getBool("open"));

    // It never runs backwards, slowing down or not.
    float last = reel->offset();
    while (s.shown("Open")) {
        s.engine.tick(1.0f / 60);
        if (!s.shown("Open")) break;
        EXPECT_GE(reel->offset(), last - 1e-4f);
        last = reel->offset();
    }
    // The prize line, 3.5 s after the press, as the prize panel shows.
    ASSERT_TRUE(log.contains(LogLevel::Info, "You won: "));
    // At the first frame whose clock has passed the 3.5 s.
    const double took = s.engine.time().frameTime - pressedAt;
    EXPECT_GE(took, 3.5 - 1e-6);
    EXPECT_LT(took, 3.5 + 1.0 / 60);
    EXPECT_FALSE(s.opener->anim->getBool("open"));
    EXPECT_EQ(log.entries().back().message, "You won: crate3");
    EXPECT_TRUE(s.shown("Won"));
    EXPECT_FALSE(s.shown("Open"));
    EXPECT_EQ(s.plays("crate_prize"), 1);
    // The reel came to rest with the prize in the middle, under the frame.
    auto* middle = s.opener->images[static_cast<size_t>(s.opener->wonIndex)]->gameObject().getComponent<ui::UiRect>();
    EXPECT_NEAR(middle->anchoredPosition.x, 0, 0.01f);

    ASSERT_TRUE(s.press("Won/TakeIt"));
    EXPECT_TRUE(s.shown("Choose"));
    EXPECT_FALSE(s.shown("Won"));

    // A second opening draws afresh and overwrites the prize.
    random::ScriptedDraws again({1, 1, 1, 1, 61, 1, 1, 1});
    ASSERT_TRUE(s.press("Choose/Crate3"));
    EXPECT_EQ(s.opener->wonItem, "crate2");
    log.clear();
    EXPECT_GT(s.untilPrize(log), 0);
    EXPECT_EQ(log.entries().back().message, "You won: crate2");
}

// Each crate button, and each odds card, is its crate's own: rigged so that crate n can
// only give "crate<n>", the press on card n wins it and card n shows it certain.
TEST(CrateScreen, EachCrateButtonAndCardIsItsOwnCrates) {
    CrateScene s;
    Crate* crates[] = {&*CrateManager::crate1, &*CrateManager::crate2, &*CrateManager::crate3};
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 3; ++j)
            crates[k - 1]->setProbabiltyOfCrateItem("crate" + std::to_string(j), j == k ? 100.0f : 0.0f);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string card = "Choose/Crate" + std::to_string(n);
        s.at(card).getComponent<CrateOdds>()->refresh();
        EXPECT_EQ(s.at(card + "/Odds/Row" + std::to_string(n - 1) + "/Label").getComponent<ui::Text>()->text(),
                  oddsText(100.0f));
        LogCapture log;
        ASSERT_TRUE(s.press(card));
        EXPECT_EQ(s.opener->wonItem, "crate" + std::to_string(n));
        ASSERT_GT(s.untilPrize(log), 0);
        ASSERT_TRUE(s.press("Won/TakeIt"));
    }
}

TEST(CrateScreen, TheWaitsRunInGameTime) {
    CrateScene s;
    LogCapture log;
    s.engine.setTimeScale(0.5f);
    ASSERT_TRUE(s.press("Choose/Crate2"));
    int frames = 0;
    while (!log.contains(LogLevel::Info, "You won: ") && frames < 1000) {
        s.engine.tick(1.0f / 60);
        ++frames;
    }
    // 3.5 s of game time at half speed is 7 s of frames.
    EXPECT_NEAR(frames, 420, 1);
    s.engine.setTimeScale(0);
    ASSERT_TRUE(s.press("Won/TakeIt"));
    ASSERT_TRUE(s.press("Choose/Crate2"));
    log.clear();
    for (int i = 0; i < 600; ++i) s.engine.tick(1.0f / 60);
    EXPECT_FALSE(log.contains(LogLevel::Info, "You won: ")) << "a paused game holds the opening";
}

TEST(CrateScreen, ACratePressedWhileAnOpeningRunsIsIgnored) {
    CrateScene s;
    LogCapture log;
    ASSERT_TRUE(s.press("Choose/Crate1"));
    const std::string prize = s.opener->wonItem;
    random::ScriptedDraws untouched({50, 50, 50, 50, 50, 50, 50, 50});
    s.opener->OpenCrate2();
    s.opener->OpenCrate(*CrateManager::crate3);
    EXPECT_EQ(untouched.remaining(), 8u) << "no draws for an ignored press";
    EXPECT_EQ(s.opener->wonItem, prize);
    s.untilPrize(log);
    for (int i = 0; i < 300; ++i) s.engine.tick(1.0f / 60);
    int lines = 0;
    for (const auto& e : log.entries()) lines += e.message.rfind("You won: ", 0) == 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(s.shown("Won"));
}

TEST(CrateScreen, ADrawWithNoItemShowsAnEmptyPrizePanel) {
    CrateScene s;
    Crate broken("Broken");
    broken.addReward(CrateItem("crate1", 1, 40));  // totals 40: every draw fails
    LogCapture log;
    s.opener->OpenCrate(broken);
    EXPECT_EQ(s.opener->wonItem, "");
    EXPECT_FALSE(s.opener->spriteOnWon->gameObject().activeSelf()) << "no picture rather than an empty box";
    EXPECT_EQ(s.opener->wonText->text(), CrateOpenerManager::kNothingWon);
    for (const auto& image : s.opener->images) EXPECT_FALSE(image->gameObject().activeSelf());
    s.untilPrize(log);
    EXPECT_TRUE(s.shown("Won"));
    // The next good opening brings the picture and the caption back.
    s.press("Won/TakeIt");
    s.press("Choose/Crate1");
    EXPECT_TRUE(s.opener->spriteOnWon->gameObject().activeSelf());
    EXPECT_EQ(s.opener->wonText->text(), "You won!");
}

TEST(CrateScreen, BackHidesTheScreenAndPanelSwitchShowsIt) {
    CrateScene s;
    ASSERT_TRUE(s.press("Choose/Back"));
    EXPECT_FALSE(s.engine.findByPath("/Canvas/Crates")->activeSelf());
    ASSERT_TRUE(s.engine.findByPath("/Canvas/BtnCrates")->getComponent<ui::Button>()->click());
    EXPECT_TRUE(s.shown("Choose"));
}

// A reel of any length: one draw per picture, only wonIndex's becomes the prize.
TEST(CrateOpener, OneDrawPerReelPictureAndThePrizeAtWonIndex) {
    GameWorld w;
    CrateManager::buildCatalogue();
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "Screen", "components": [
        {"type": "CrateOpenerManager", "UIChoose": "/Screen/Choose", "UIOpen": "/Screen/Open", "UIWon": "/Screen/Won",
         "images": ["/Screen/Open/A", "/Screen/Open/B", "/Screen/Open/C"], "wonIndex": 1,
         "spriteOnWon": "/Screen/Won/Prize", "crate1": "one", "crate2": "two", "crate3": "three"}],
        "children": [{"name": "Choose"}, {"name": "Open", "active": false, "children": [
            {"name": "A", "components": [{"type": "Image"}]}, {"name": "B", "components": [{"type": "Image"}]},
            {"name": "C", "components": [{"type": "Image"}]}]},
          {"name": "Won", "active": false, "children": [{"name": "Prize", "components": [{"type": "Image"}]}]}]}]})"))
        << w.lastError;
    w.frames(1);
    auto* opener = w.engine.find("Screen")->getComponent<CrateOpenerManager>();
    random::ScriptedDraws draws({95, 61, 1, 42});
    opener->OpenCrate(*CrateManager::crate1);
    EXPECT_EQ(draws.remaining(), 1u) << "three pictures, three draws";
    std::vector<std::string> shown;
    for (const auto& image : opener->images) shown.push_back(image->sprite().name);
    EXPECT_EQ(shown, (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(opener->wonItem, "crate2");
    EXPECT_EQ(opener->spriteOnWon->sprite().name, "two");
}

// Over many seeded openings the prize follows the crates' 60/30/10, whichever crate
// is opened. With n = 10,000 the counts' standard deviations are about 49, 46 and 30;
// the bounds allow five of them.
TEST(CrateScreen, PrizesFollowTheOddsOverManyOpenings) {
    CrateScene s;
    log::setStderrLevel(LogLevel::Warning);  // ten thousand prize lines
    random::seed(20261223);
    std::map<std::string, int> prizes;
    for (int i = 0; i < 10000; ++i) {
        switch (i % 3) {
            case 0: s.opener->OpenCrate1(); break;
            case 1: s.opener->OpenCrate2(); break;
            default: s.opener->OpenCrate3(); break;
        }
        while (s.opener->opening()) s.engine.tick(0.25f);
        ++prizes[s.opener->wonItem];
        s.opener->takeIt();
    }
    log::setStderrLevel(LogLevel::Info);
    EXPECT_EQ(prizes.size(), 3u);
    EXPECT_NEAR(prizes["crate1"], 6000, 5 * 49);
    EXPECT_NEAR(prizes["crate2"], 3000, 5 * 46);
    EXPECT_NEAR(prizes["crate3"], 1000, 5 * 30);
}

TEST(CrateManager, ASecondManagerRebuildsTheCatalogue) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "M", "components": [{"type": "CrateManager"}]}]})"));
    CrateManager::crate1->removeReward(std::string("crate3"));
    CrateManager::crate2.reset();
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "M", "components": [{"type": "CrateManager"}]}]})"));
    const char* names[] = {"Crate 1", "Crate 2", "Crate 3"};
    for (int n = 1; n <= 3; ++n) {
        const Crate* c = CrateManager::crateNumber(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getCrateName(), names[n - 1]);
        std::vector<std::pair<std::string, float>> items;
        c->rewards.forEach([&](const CrateItem& i) { items.emplace_back(i.getId(), i.getProbability()); });
        EXPECT_EQ(items, (std::vector<std::pair<std::string, float>>{{"crate1", 60}, {"crate2", 30}, {"crate3", 10}}));
    }
}

}  // namespace
