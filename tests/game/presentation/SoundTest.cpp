/*
 * Checks a sound cue at both ends: a state-entry cue that draws against its percentage, and the
 * manager's component that plays the clip it names. Each test builds a world on a device that
 * records what is played, fires cues and compares the record before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/presentation/sound.h"
#include "game/presentation/soundResources.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {
// The device outlives the engine whose sources it serves.
struct SilentDevice {
    audio::NullAudio audio;
};
// Bases are built left to right and destroyed in reverse, so listing the device second would
// destroy it before the engine.
struct SoundWorld : SilentDevice, GameWorld {
    soundResources* player = nullptr;
    SoundWorld() {
        engine.setAudio(&audio);
        assets.write("sounds/bite.wav", "RIFF");
        assets.write("sounds/death.wav", "RIFF");
        EXPECT_TRUE(load("s", R"({"objects": [{"name": "GameManage", "tag": "gameManage",
            "components": [{"type": "soundResources"}]}, {"name": "Z", "components": []}]})"));
        player = engine.find("GameManage")->getComponent<soundResources>();
    }
    // Returns how many plays this one entry added, so a cue that stays silent gives 0.
    int enter(sound& cue) {
        auto& animator = engine.find("Z")->addComponent<Animator>();
        size_t before = audio.plays().size();
        cue.onStateEnter(animator, 0);
        return static_cast<int>(audio.plays().size() - before);
    }
};
}  // namespace

TEST(SoundCue, PlaysWithItsChanceInPercent) {
    // A cue plays when the draw is below gl: at 50, a draw of 49 plays and 50 does not. The
    // fraction counts, so 30.5 still lets 30 through.
    struct Case {
        float gl;
        int draw;
        bool plays;
    } cases[] = {{100, 99, true}, {0, 0, false}, {50, 49, true}, {50, 50, false}, {30.5f, 30, true}, {30.5f, 31, false}};
    for (const auto& c : cases) {
        SoundWorld w;
        sound cue;
        cue.str = "bite";
        cue.gl = c.gl;
        random::ScriptedDraws draws({c.draw});
        EXPECT_EQ(w.enter(cue), c.plays ? 1 : 0) << c.gl << " at " << c.draw;
    }
}

TEST(SoundCue, OneSourceTheLaterCueWinsAndAMissingClipLogsOne) {
    SoundWorld w;
    EXPECT_EQ(w.engine.find("GameManage")->getComponent<audio::AudioSource>(), nullptr);
    w.player->play("bite");
    auto* source = w.engine.find("GameManage")->getComponent<audio::AudioSource>();
    ASSERT_NE(source, nullptr);  // added on the first cue
    w.player->play("death");
    EXPECT_EQ(w.engine.find("GameManage")->getComponent<audio::AudioSource>(), source);  // and reused
    ASSERT_EQ(w.audio.plays().size(), 2u);
    EXPECT_EQ(w.audio.plays().back().clip, "death");
    LogCapture capture;
    w.player->play("nosuch");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "1"));
    // The failed cue leaves no clip behind from "death", and the device's count stays at two.
    EXPECT_FALSE(w.player->clip.has_value());
    EXPECT_EQ(w.audio.plays().size(), 2u);
}
