#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Reel.h"
#include "engine/ui/Widgets.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CrateOdds.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/crates/CratePrize.h"
#include "game/registerGame.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

// The shipped crate scene, loaded from the game's own assets.
struct CrateScene {
    audio::NullAudio audio;  // outlives the engine whose sources it serves
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    CrateOpenerManager* opener = nullptr;

    MemoryStore store;

    // With coins enough for any crate, so that presses open.
    explicit CrateScene(int coins = 100000) {
        store.setInt("coin", coins);
        engine.setStore(&store);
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

TEST(CrateScreen, ShowsEachCratesPriceAndOddsFromTheCrateBeforeItIsOpened) {
    CrateScene s;
    struct Card {
        const char* name;
        const char* price;
        std::vector<std::pair<const char*, const char*>> rows;  // label, picture
    } cards[] = {
        {"Wooden Crate", "Open for 60 coins",
         {{"55%  50 coins", "reward_common"}, {"25%  Life +1", "reward_rare"}, {"15%  Attack +1", "reward_rare"},
          {"5%  250 coins", "reward_rare"}}},
        {"Iron Crate", "Open for 120 coins",
         {{"10%  50 coins", "reward_common"}, {"25%  Life +1", "reward_rare"}, {"25%  Attack +1", "reward_rare"},
          {"15%  Speed +1", "reward_epic"}, {"25%  250 coins", "reward_rare"}}},
        {"Golden Crate", "Open for 300 coins",
         {{"35%  250 coins", "reward_rare"}, {"25%  Speed +1", "reward_epic"}, {"10%  Life +1", "reward_rare"},
          {"10%  Attack +1", "reward_rare"}, {"20%  1000 coins", "reward_epic"}}},
    };
    for (int n = 1; n <= 3; ++n) {
        const Card& c = cards[n - 1];
        const std::string card = "Choose/Crate" + std::to_string(n);
        EXPECT_EQ(s.at(card + "/Name").getComponent<ui::Text>()->text(), c.name);
        EXPECT_EQ(s.at(card + "/Hint").getComponent<ui::Text>()->text(), c.price);
        for (size_t row = 0; row < 5; ++row) {
            const std::string r = card + "/Odds/Row" + std::to_string(row);
            if (row >= c.rows.size()) {
                EXPECT_EQ(s.at(r + "/Label").getComponent<ui::Text>()->text(), "") << r;
                EXPECT_FALSE(s.at(r + "/Icon").activeSelf()) << r;
                continue;
            }
            EXPECT_EQ(s.at(r + "/Label").getComponent<ui::Text>()->text(), c.rows[row].first) << r;
            EXPECT_EQ(s.at(r + "/Icon").getComponent<ui::Image>()->sprite().name, c.rows[row].second) << r;
        }
    }
    // Read from the crate: change it and the card says so.
    CrateManager::crate2->setProbabiltyOfCrateItem("coins50", 55.5f);
    s.at("Choose/Crate2").getComponent<CrateOdds>()->refresh();
    EXPECT_EQ(s.at("Choose/Crate2/Odds/Row0/Label").getComponent<ui::Text>()->text(), "55.5%  50 coins");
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
    // The prize is the draw for wonIndex: rolled 95 (the third reward, Sharp Fangs); every other place rolls 1.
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
    EXPECT_EQ(s.opener->wonItem, "atkStep");
    EXPECT_EQ(s.opener->spriteOnWon->sprite().name, "reward_rare");
    for (int j = 0; j < reelSize; ++j)
        EXPECT_EQ(s.opener->images[static_cast<size_t>(j)]->sprite().name,
                  j == s.opener->wonIndex ? "reward_rare" : "reward_common");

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
    EXPECT_EQ(log.entries().back().message, "You won: atkStep");
    EXPECT_EQ(s.at("Won/PrizeText").getComponent<ui::Text>()->text(), "Sharp Fangs\nAttack step 1/10");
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
    EXPECT_EQ(s.opener->wonItem, "lifeStep");
    log.clear();
    EXPECT_GT(s.untilPrize(log), 0);
    EXPECT_EQ(log.entries().back().message, "You won: lifeStep");
}

// Each crate button, and each odds card, is its crate's own: rigged so that crate n can
// only give its own prize, the press on card n wins it, charges n's price, and card n
// shows it certain.
TEST(CrateScreen, EachCrateButtonAndCardIsItsOwnCrates) {
    CrateScene s(1000);
    const struct {
        const char* prize;
        int row, price;
    } own[] = {{"coins50", 0, 60}, {"speedStep", 3, 120}, {"coins1000", 4, 300}};
    for (int k = 1; k <= 3; ++k) {
        Crate& c = *CrateManager::crateNumber(k);
        c.rewards.forEach([&](const CrateItem& item) {
            c.setProbabiltyOfCrateItem(item.getId(), item.getId() == own[k - 1].prize ? 100.0f : 0.0f);
        });
    }
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string card = "Choose/Crate" + std::to_string(n);
        s.at(card).getComponent<CrateOdds>()->refresh();
        EXPECT_EQ(s.at(card + "/Odds/Row" + std::to_string(own[n - 1].row) + "/Label").getComponent<ui::Text>()->text().rfind(
                      oddsText(100.0f), 0),
                  0u);
        LogCapture log;
        const int before = s.store.getInt("coin");
        ASSERT_TRUE(s.press(card));
        EXPECT_EQ(s.opener->wonItem, own[n - 1].prize);
        const CratePrize* p = cratePrize(own[n - 1].prize);
        EXPECT_EQ(s.store.getInt("coin"), before - own[n - 1].price + (p->kind == PrizeKind::Coins ? p->amount : 0));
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
    const auto stored = s.store.all();
    random::ScriptedDraws untouched({50, 50, 50, 50, 50, 50, 50, 50});
    s.opener->OpenCrate2();
    s.opener->OpenCrate(*CrateManager::crate3);
    EXPECT_EQ(untouched.remaining(), 8u) << "no draws for an ignored press";
    EXPECT_EQ(s.opener->wonItem, prize);
    EXPECT_EQ(s.store.all(), stored) << "an ignored press neither pays nor takes";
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
    broken.addReward(CrateItem("coins50", 1, 40));  // totals 40: every draw fails
    LogCapture log;
    const auto stored = s.store.all();
    s.opener->OpenCrate(broken);
    EXPECT_EQ(s.opener->wonItem, "");
    EXPECT_EQ(s.store.all(), stored) << "nothing given, nothing taken";
    EXPECT_EQ(s.at("Won/PrizeText").getComponent<ui::Text>()->text(), "");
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
    MemoryStore store;
    store.setInt("coin", 60);
    w.engine.setStore(&store);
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
    // Wooden odds 55, 25, 15, 5: 96 is the chest of coins, 61 the life serum, 1 the pouch.
    random::ScriptedDraws draws({96, 61, 1, 42});
    opener->OpenCrate(*CrateManager::crate1);
    EXPECT_EQ(draws.remaining(), 1u) << "three pictures, three draws";
    std::vector<std::string> shown;
    for (const auto& image : opener->images) shown.push_back(image->sprite().name);
    EXPECT_EQ(shown, (std::vector<std::string>{"two", "two", "one"}));
    EXPECT_EQ(opener->wonItem, "lifeStep");
    EXPECT_EQ(opener->spriteOnWon->sprite().name, "two");
    EXPECT_EQ(store.getInt("zombieLifeLevel0"), 1) << "only the prize's draw pays";
    EXPECT_EQ(store.getInt("coin"), 0);
}

// Over many seeded openings each crate's prizes follow its own odds, and the prizes on
// record in the store count every one. The bounds allow five standard deviations.
TEST(CrateScreen, PrizesFollowEachCratesOddsOverManyOpenings) {
    CrateScene s;
    log::setStderrLevel(LogLevel::Warning);  // thousands of prize lines
    random::seed(20261223);
    constexpr int n = 3000;
    std::map<std::string, int> recorded;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const Crate& crate = *CrateManager::crateNumber(k);
        std::map<std::string, int> prizes;
        for (int i = 0; i < n; ++i) {
            s.store.setInt("coin", 100000);
            s.opener->OpenCrate(crate);
            while (s.opener->opening()) s.engine.tick(0.25f);
            ++prizes[s.opener->wonItem];
            ++recorded[s.opener->wonItem];
            s.opener->takeIt();
        }
        size_t items = 0;
        crate.rewards.forEach([&](const CrateItem& item) {
            ++items;
            const double p = item.getProbability() / 100.0;
            EXPECT_NEAR(prizes[item.getId()], n * p, 5 * std::sqrt(n * p * (1 - p))) << item.getId();
        });
        EXPECT_EQ(prizes.size(), items) << "no prize outside the crate's own";
    }
    log::setStderrLevel(LogLevel::Info);
    for (const auto& [id, count] : recorded) EXPECT_EQ(s.store.getInt("cratePrize_" + id), count) << id;
}

TEST(CrateManager, ASecondManagerRebuildsTheCatalogue) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "M", "components": [{"type": "CrateManager"}]}]})"));
    CrateManager::crate1->removeReward(std::string("coins250"));
    CrateManager::crate2.reset();
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "M", "components": [{"type": "CrateManager"}]}]})"));
    using Items = std::vector<std::pair<std::string, float>>;
    const struct {
        const char* name;
        int price;
        Items items;
    } catalogue[] = {
        {"Wooden Crate", 60, {{"coins50", 55}, {"lifeStep", 25}, {"atkStep", 15}, {"coins250", 5}}},
        {"Iron Crate", 120, {{"coins50", 10}, {"lifeStep", 25}, {"atkStep", 25}, {"speedStep", 15}, {"coins250", 25}}},
        {"Golden Crate", 300, {{"coins250", 35}, {"speedStep", 25}, {"lifeStep", 10}, {"atkStep", 10}, {"coins1000", 20}}},
    };
    for (int n = 1; n <= 3; ++n) {
        const Crate* c = CrateManager::crateNumber(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getCrateName(), catalogue[n - 1].name);
        EXPECT_EQ(CrateManager::price(n), catalogue[n - 1].price);
        Items items;
        c->rewards.forEach([&](const CrateItem& i) { items.emplace_back(i.getId(), i.getProbability()); });
        EXPECT_EQ(items, catalogue[n - 1].items);
        for (const auto& [id, chance] : items) EXPECT_NE(cratePrize(id), nullptr) << id << " has no effect";
    }
    EXPECT_EQ(CrateManager::price(0), 0);
    EXPECT_EQ(CrateManager::price(4), 0);
}

}  // namespace
