#include "engine/audio/NullAudio.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine::audio {

SourceId NullAudio::createSource() {
    if (!free_.empty()) {
        SourceId id = free_.back();
        free_.pop_back();
        // The whole slot is reset, so a reused id starts at volume 1 and without the music flag of
        // its former owner.
        voices_[id - 1] = {{}, 1, true, false};
        return id;
    }
    voices_.push_back({{}, 1, true, false});
    return static_cast<SourceId>(voices_.size());
}

void NullAudio::releaseSource(SourceId source) {
    // The live test makes a second release do nothing; otherwise the id would sit in free_ twice
    // and two owners would share a voice.
    if (source == kNoSource || source > voices_.size() || !voices_[source - 1].live) return;
    voices_[source - 1] = {};
    free_.push_back(source);
}

bool NullAudio::load(std::string_view clip) {
    return !clip.empty() && std::find(missing_.begin(), missing_.end(), clip) == missing_.end();
}

bool NullAudio::play(SourceId source, std::string_view clip, float volume) {
    if (source == kNoSource || source > voices_.size() || !voices_[source - 1].live) return false;
    // A refused clip changes nothing: the voice keeps its current clip and no play is recorded.
    if (!load(clip)) return false;
    voices_[source - 1].clip = std::string(clip);
    voices_[source - 1].volume = volume;
    plays_.push_back({source, std::string(clip), volume});
    return true;
}

void NullAudio::stop(SourceId source) {
    if (source != kNoSource && source <= voices_.size()) voices_[source - 1].clip.clear();
}

bool NullAudio::isPlaying(SourceId source) const {
    return source != kNoSource && source <= voices_.size() && !voices_[source - 1].clip.empty();
}

void NullAudio::setSourceVolume(SourceId source, float volume) {
    if (source != kNoSource && source <= voices_.size()) voices_[source - 1].volume = volume;
}

void NullAudio::setSourceMusic(SourceId source, bool music) {
    if (source != kNoSource && source <= voices_.size()) voices_[source - 1].music = music;
}

bool NullAudio::isMusic(SourceId source) const {
    return source != kNoSource && source <= voices_.size() && voices_[source - 1].music;
}

std::string NullAudio::playing(SourceId source) const {
    return isPlaying(source) ? voices_[source - 1].clip : std::string();
}

float NullAudio::volume(SourceId source) const {
    return source != kNoSource && source <= voices_.size() ? voices_[source - 1].volume : 0;
}

void installSilentAudio(Engine& engine) { engine.setSilentAudio(&engine.service<NullAudio>()); }

}  // namespace engine::audio
