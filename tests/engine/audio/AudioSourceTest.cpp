#include <gtest/gtest.h>

#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/store/ProgressStore.h"

using namespace engine;
using namespace engine::audio;

namespace {

class AudioScene : public ::testing::Test {
protected:
    AudioScene() {
        registerAudioComponents();
        installSilentAudio(engine);
        engine.setAudio(&device);
    }
    ~AudioScene() override { engine.setAudio(nullptr); }

    AudioSource& source(const char* clip) {
        auto& s = engine.createObject("Speaker").addComponent<AudioSource>();
        s.clip.name = clip;
        return s;
    }

    NullAudio device;
    Engine engine;
};

TEST_F(AudioScene, ANewClipReplacesThePlayingOne) {
    AudioSource& s = source("groan");
    AudioSource& other = source("shot");
    s.play();
    other.play();
    ASSERT_TRUE(s.isPlaying());
    s.setClip({"hit"});
    EXPECT_TRUE(s.isPlaying()) << "changing the clip leaves the playing one alone until the next play";
    s.play();
    // The history is groan, shot, hit. Entries 0 and 2 come from s and share one voice, which now
    // plays hit, while entry 1 belongs to the other source.
    ASSERT_EQ(device.plays().size(), 3u);
    EXPECT_EQ(device.plays()[0].source, device.plays()[2].source) << "same voice";
    EXPECT_EQ(device.playing(device.plays()[2].source), "hit");
    EXPECT_EQ(device.playing(device.plays()[1].source), "shot") << "another source is not touched";

    s.play();  // the same clip again starts over on the same voice
    EXPECT_EQ(device.plays().size(), 4u);
    EXPECT_EQ(device.plays()[3].source, device.plays()[0].source);
}

TEST_F(AudioScene, StopDisableAndRemovalSilenceTheSource) {
    AudioSource& a = source("groan");
    AudioSource& b = source("groan");
    AudioSource& c = source("groan");
    a.play();
    b.play();
    c.play();
    SourceId cId = device.plays()[2].source;
    a.stop();
    EXPECT_FALSE(a.isPlaying());
    b.gameObject().setActive(false);
    EXPECT_FALSE(b.isPlaying());
    engine.remove(c.gameObject());
    engine.tick(kFrameStep);
    EXPECT_FALSE(device.isPlaying(cId));
    // The removed source's voice goes back to the device.
    EXPECT_EQ(device.createSource(), cId);
}

TEST_F(AudioScene, FollowsTheEnginesDeviceAndItsVolume) {
    AudioSource& s = source("groan");
    s.volume = 0.4f;
    s.play();
    // The volume set on the field is handed over with the play, while setVolume() below also
    // reaches a voice that is already playing.
    EXPECT_FLOAT_EQ(device.plays().back().volume, 0.4f);
    s.setVolume(0.8f);
    EXPECT_FLOAT_EQ(device.volume(device.plays().back().source), 0.8f);

    NullAudio mixer;  // the window plugs its own device in mid-run
    engine.setAudio(&mixer);
    // A voice id means something only to the device that gave it out. After the switch the source
    // counts as silent, and the next play() starts on the new device.
    EXPECT_FALSE(s.isPlaying()) << "the old device's voice is not asked of the new one";
    s.play();
    EXPECT_EQ(mixer.plays().size(), 1u);
    EXPECT_TRUE(s.isPlaying());
    // mixer is a local and is destroyed when the test returns, so the engine must be pointed away
    // from it first.
    engine.setAudio(&device);
}

TEST_F(AudioScene, EmptyOrMissingClipsPlayNothing) {
    device.setMissing("nothing_here");
    AudioSource& empty = source("");
    AudioSource& missing = source("nothing_here");
    empty.play();
    missing.play();
    EXPECT_TRUE(device.plays().empty());
    EXPECT_FALSE(missing.isPlaying());
}

TEST_F(AudioScene, AMusicSourceIsMarkedAsMusicOnItsVoice) {
    AudioSource& tune = source("music_level");
    // Set before play(), which passes the mark on to the voice; music and effects have separate
    // volume settings.
    tune.music = true;
    AudioSource& fx = source("hit");
    tune.play();
    fx.play();
    ASSERT_EQ(device.plays().size(), 2u);
    EXPECT_TRUE(device.isMusic(device.plays()[0].source));
    EXPECT_FALSE(device.isMusic(device.plays()[1].source));
}

// Volumes are stored as whole percentages and applied as factors: 50 becomes 0.5, and 140 is
// limited to 1. An absent key means full volume, so applying the emptied store raises the master
// from 0.5 and the music from 0 back to 1.
TEST(AudioSettings, StoredPercentagesWithFullVolumeWhenAbsentAndAStoredMute) {
    MemoryStore store;
    NullAudio device;
    store.setInt(kMasterVolumeKey, 50);
    store.setInt(kEffectsVolumeKey, 140);  // out of range: clamped
    store.setInt(kMusicVolumeKey, 0);
    applyAudioSettings(store, device);
    EXPECT_FLOAT_EQ(device.masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(device.effectsVolume(), 1);
    EXPECT_FLOAT_EQ(device.musicVolume(), 0);  // a stored 0 is silence, not "absent"
    EXPECT_FALSE(device.muted());

    store.deleteAll();
    applyAudioSettings(store, device);
    EXPECT_FLOAT_EQ(device.masterVolume(), 1);
    EXPECT_FLOAT_EQ(device.musicVolume(), 1);

    // toggleMute() returns the new state and changes both the device and the store, which is how
    // the setting reaches the next device.
    EXPECT_TRUE(toggleMute(store, device));
    EXPECT_TRUE(device.muted());
    NullAudio next;  // the next run starts muted
    applyAudioSettings(store, next);
    EXPECT_TRUE(next.muted());
    EXPECT_FALSE(toggleMute(store, device));
    EXPECT_FALSE(device.muted());
    EXPECT_EQ(store.getInt(kMutedKey), 0);
}

// The factors multiply, as in 0.5 * 0.5 * 0.5 = 0.125, and the result stays within 0 to 1: a
// source volume of 2 gives 1, an effects volume of -1 gives 0. Muted or paused alone is enough for
// silence.
TEST(AudioGain, SettingsScaleEveryVoice) {
    struct Case {
        float source, effects, master;
        bool muted, paused;
        float gain;
    };
    const Case cases[] = {
        {1, 1, 1, false, false, 1},      {0.5f, 0.5f, 0.5f, false, false, 0.125f},
        {1, 1, 1, true, false, 0},       {1, 1, 1, false, true, 0},
        {2, 1, 1, false, false, 1},      {1, -1, 1, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(effectiveGain(c.source, c.effects, c.master, c.muted, c.paused), c.gain)
            << c.source << " " << c.effects << " " << c.master << " " << c.muted << c.paused;
}

}  // namespace
