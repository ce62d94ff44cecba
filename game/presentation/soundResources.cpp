#include "game/presentation/soundResources.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/state/SceneNames.h"

void soundResources::play(const std::string& str) {
    // "sounds/<name>" names a clip file of the game's sounds; anything else finds nothing.
    auto [known, fresh] = found_.try_emplace(str, false);
    if (fresh) {
        const std::string path = std::string(resources::soundsPrefix) + str;
        const std::string file = gameObject().engine().assetRoot() + "/" + path + ".wav";
        known->second = engine::Resources::validPath(path) && engine::isRegularFile(file);
    }
    if (known->second)
        clip = engine::AssetName{str};
    else
        clip.reset();
    PlayAudioClip();
}

void soundResources::PlayAudioClip() {
    // An unknown cue is logged and leaves the source alone, so a sound already playing goes on.
    if (!clip) {
        engine::log::error("1");
        return;
    }
    auto* source = gameObject().getComponent<engine::audio::AudioSource>();
    // The source is created at the first successful cue and found again by later ones.
    if (!source) source = &gameObject().addComponent<engine::audio::AudioSource>();
    source->setClip(*clip);
    source->play();
}
