#include "engine/audio/window/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine::audio {

MixerAudio::MixerAudio(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {}

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open(int channels) {
    if (open_) return true;
    // The long sounds are IMA ADPCM, whose last block is padded: their fact chunk gives
    // the true length, without which a music loop would end on a gap of silence.
    SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::warning(std::string("audio: no sound device (") + Mix_GetError() + "); the game plays silent");
        return false;
    }
    open_ = true;
    int got = Mix_AllocateChannels(channels);
    channelOwner_.assign(static_cast<size_t>(got > 0 ? got : 0), kNoSource);
    applyAllVolumes();
    return true;
}

void MixerAudio::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    // Forgets failed clips too, so after a new open() each is looked for again.
    chunks_.clear();
    Mix_CloseAudio();
    open_ = false;
    channelOwner_.clear();
    // The sources themselves survive: their ids stay valid and can play after another open().
    for (auto& s : sources_) s.channel = -1;
}

SourceId MixerAudio::createSource() {
    if (!free_.empty()) {
        SourceId id = free_.back();
        free_.pop_back();
        sources_[id - 1] = {-1, 1, true, false};
        return id;
    }
    sources_.push_back({-1, 1, true, false});
    return static_cast<SourceId>(sources_.size());
}

void MixerAudio::releaseSource(SourceId source) {
    if (source == kNoSource || source > sources_.size() || !sources_[source - 1].live) return;
    // Must come before the reset: stop() finds the channel through this slot, and a cleared slot
    // would leave the clip running.
    stop(source);
    sources_[source - 1] = {};
    free_.push_back(source);
}

Mix_Chunk* MixerAudio::chunk(std::string_view clip) {
    std::string name(clip);
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    std::string path = assetRoot_ + "/sounds/" + name + ".wav";
    Mix_Chunk* c = nullptr;
    if (!isRegularFile(path))
        log::error("sound '" + name + "': no file " + path);
    else if (!(c = Mix_LoadWAV(path.c_str())))
        log::error("sound '" + name + "': " + path + ": " + Mix_GetError());
    chunks_.emplace(std::move(name), c);
    return c;
}

bool MixerAudio::load(std::string_view clip) { return open_ && !clip.empty() && chunk(clip); }

// Both records must agree. If source 2 takes channel 3 from source 1, only channelOwner_[3]
// changes; source 1 still remembers 3 but gets -1 here, so it can't stop or alter the other's
// sound.
int MixerAudio::ownedChannel(SourceId source) const {
    if (source == kNoSource || source > sources_.size()) return -1;
    int ch = sources_[source - 1].channel;
    return ch >= 0 && static_cast<size_t>(ch) < channelOwner_.size() && channelOwner_[ch] == source ? ch : -1;
}

// A paused channel still counts as playing to SDL_mixer, so it isn't taken as free. With no
// channels at all the result is -1 and play() gives up.
int MixerAudio::freeChannel() const {
    for (size_t i = 0; i < channelOwner_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    // All busy: the sound that started longest ago gives way.
    return Mix_GroupOldest(-1);
}

bool MixerAudio::play(SourceId source, std::string_view clip, float volume) {
    if (!open_ || source == kNoSource || source > sources_.size() || !sources_[source - 1].live) return false;
    Mix_Chunk* c = chunk(clip);
    if (!c) return false;
    // Ownership outlasts the clip, so a source returns to its last channel unless another source
    // has taken it since.
    int ch = ownedChannel(source);
    if (ch < 0) ch = freeChannel();
    if (ch < 0) return false;
    // Playing on a channel halts what it played: that is the replace rule.
    ch = Mix_PlayChannel(ch, c, sources_[source - 1].music ? -1 : 0);
    if (ch < 0) return false;
    if (static_cast<size_t>(ch) >= channelOwner_.size()) channelOwner_.resize(static_cast<size_t>(ch) + 1, kNoSource);
    channelOwner_[ch] = source;
    sources_[source - 1].channel = ch;
    sources_[source - 1].volume = volume;
    // Needs the owner and volume stored above, since it reads both.
    applyVolume(ch);
    // A clip started while the game is paused waits at its beginning until setPaused(false)
    // resumes all channels.
    if (paused_) Mix_Pause(ch);
    return true;
}

void MixerAudio::stop(SourceId source) {
    int ch = ownedChannel(source);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelOwner_[ch] = kNoSource;
    sources_[source - 1].channel = -1;
}

bool MixerAudio::isPlaying(SourceId source) const {
    int ch = ownedChannel(source);
    return ch >= 0 && Mix_Playing(ch);
}

void MixerAudio::setSourceVolume(SourceId source, float volume) {
    if (source == kNoSource || source > sources_.size()) return;
    sources_[source - 1].volume = volume;
    if (int ch = ownedChannel(source); ch >= 0) applyVolume(ch);
}

// The loop count is fixed when a clip starts, so for a clip already playing this only switches
// between music and effects volume.
void MixerAudio::setSourceMusic(SourceId source, bool music) {
    if (source == kNoSource || source > sources_.size()) return;
    sources_[source - 1].music = music;
    if (int ch = ownedChannel(source); ch >= 0) applyVolume(ch);
}

void MixerAudio::applyVolume(int channel) {
    SourceId owner = channelOwner_[channel];
    float v = owner != kNoSource ? sources_[owner - 1].volume : 1.0f;
    const float kind = owner != kNoSource && sources_[owner - 1].music ? music_ : effects_;
    // Volume 0.5 with effects 0.8 and master 1 gives 0.4 × 128 + 0.5 = 51.7, cut to 51. Pause is
    // passed as false because it is handled by pausing channels, not by their volume.
    Mix_Volume(channel, static_cast<int>(effectiveGain(v, kind, master_, muted_, false) * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::applyAllVolumes() {
    for (size_t i = 0; i < channelOwner_.size(); ++i) applyVolume(static_cast<int>(i));
}

void MixerAudio::setMasterVolume(float v) {
    master_ = v;
    if (open_) applyAllVolumes();
}

void MixerAudio::setEffectsVolume(float v) {
    effects_ = v;
    if (open_) applyAllVolumes();
}

void MixerAudio::setMusicVolume(float v) {
    music_ = v;
    if (open_) applyAllVolumes();
}

void MixerAudio::setMuted(bool m) {
    muted_ = m;
    if (open_) applyAllVolumes();
}

void MixerAudio::setPaused(bool p) {
    if (p == paused_) return;
    // Recorded even while closed, for play() to honour after open().
    paused_ = p;
    if (!open_) return;
    // Paused voices resume where they were when the game comes back.
    if (p)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace engine::audio
