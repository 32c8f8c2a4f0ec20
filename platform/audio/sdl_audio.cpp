/*
 * Plays clips through SDL2_mixer and falls back to the silent device when the audio subsystem or
 * the device cannot be opened. Playing a clip looks up its converted chunk, or makes it on first
 * use, starts it on a mixer channel and notes a new voice id for that channel. Later calls turn
 * the voice back into a channel through the same table, and a voice whose channel has been given
 * to another sound is no longer found. In a browser build a wrapper stands in front and opens the
 * real device on the first play or when it is prepared.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace nk {
namespace {

// SDL2_mixer: every clip becomes a chunk in the device's format the first time it plays; a
// voice is a mixer channel, remembered with the id it was given so a reused channel is not
// mistaken for the old sound.
class SdlAudio final : public AudioDevice {
public:
    SdlAudio(int freq, Uint16 format, int channels) : freq_(freq), format_(format), channels_(channels) {
        Mix_AllocateChannels(kChannels);
        owner_.assign(kChannels, 0);
    }
    // The order matters: channels stop before their chunks are freed, chunks go before the mixer
    // closes, and the subsystem started in open_sdl_audio is released last.
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Voice Play(const ClipRef& clip, float volume, bool loop) override {
        if (!clip) return 0;
        // Noted before the conversion, so the history holds what was asked for even when no sound
        // comes out.
        history_.push_back(clip->name);
        if (history_.size() > 4096) history_.erase(history_.begin(), history_.begin() + 2048);
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) {
            // Every channel busy: grow rather than drop the sound.
            int n = static_cast<int>(owner_.size()) * 2;
            Mix_AllocateChannels(n);
            // The table is indexed by channel and must grow with the mixer: when all 32 are busy
            // it becomes 64, and the new sound can take channel 32.
            owner_.resize(n, 0);
            ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
            if (ch < 0) return 0;
        }
        // A channel keeps the volume of its previous sound, so it is set on every play.
        Mix_Volume(ch, toMixVolume(volume));
        Voice v = ++next_;
        // This also disowns the earlier voice: if voice 5 ended on channel 3 and voice 9 starts
        // there, looking up 5 gives -1 and stopping it leaves 9 alone.
        owner_[ch] = v;
        return v;
    }
    void Stop(Voice v) override {
        if (int ch = channelOf(v); ch >= 0) {
            Mix_HaltChannel(ch);
            owner_[ch] = 0;
        }
    }
    void SetVolume(Voice v, float volume) override {
        if (int ch = channelOf(v); ch >= 0) Mix_Volume(ch, toMixVolume(volume));
    }
    [[nodiscard]] bool IsPlaying(Voice v) const override {
        int ch = channelOf(v);
        // A sound that ends by itself leaves its id in the table, so the mixer has to be asked as
        // well.
        return ch >= 0 && Mix_Playing(ch);
    }
    void StopAll() override {
        Mix_HaltChannel(-1);
        std::fill(owner_.begin(), owner_.end(), 0);
    }
    [[nodiscard]] const std::vector<std::string>& History() const override { return history_; }

private:
    static constexpr int kChannels = 32;
    struct Entry {
        ClipRef keep;  // the clip stays alive while its chunk exists
        Mix_Chunk* chunk;
    };

    // With the mixer's maximum of 128, 0.5 becomes 64 and 1.5 is held at 128. Negative volumes
    // become 0, because the mixer takes a negative value as a question and changes nothing.
    static int toMixVolume(float v) { return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

    [[nodiscard]] int channelOf(Voice v) const {
        // 0 marks a channel without an owner, so searching for it would match an unused channel.
        if (v == 0) return -1;
        for (size_t i = 0; i < owner_.size(); ++i)
            if (owner_[i] == v) return static_cast<int>(i);
        return -1;
    }

    Mix_Chunk* chunkFor(const ClipRef& clip) {
        if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
        Mix_Chunk* chunk = convert(*clip);
        if (!chunk) {
            log_warning("audio: cannot convert clip " + clip->name);
            return nullptr;
        }
        // The key is a bare address, which holds only because the entry keeps the clip alive: a
        // freed clip's address could come back as another clip and find the wrong chunk.
        chunks_[clip.get()] = {clip, chunk};
        return chunk;
    }

    // Mono float samples to the device's frequency, channel count and 16-bit format.
    Mix_Chunk* convert(const AudioClip& clip) const {
        if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
        // Source samples per output frame. From 22050 to 44100 Hz it is 0.5, so 1000 samples give
        // 2000 frames, and frame 3 reads position 1.5, halfway between samples 1 and 2.
        double ratio = static_cast<double>(clip.sampleRate) / freq_;
        size_t frames = static_cast<size_t>(clip.samples.size() / ratio);
        std::vector<Sint16> pcm(frames * channels_);
        for (size_t f = 0; f < frames; ++f) {
            double src = f * ratio;
            size_t i = static_cast<size_t>(src);
            float frac = static_cast<float>(src - i);
            // Both indexes stop at the last sample: in that example frame 1999 reads position
            // 999.5, whose right neighbour would be 1000, one past the end.
            float a = clip.samples[std::min(i, clip.samples.size() - 1)];
            float b = clip.samples[std::min(i + 1, clip.samples.size() - 1)];
            float s = std::clamp(a + (b - a) * frac, -1.0f, 1.0f);
            Sint16 q = static_cast<Sint16>(std::lround(s * 32767.0f));
            for (int c = 0; c < channels_; ++c) pcm[f * channels_ + c] = q;
        }
        SDL_AudioCVT cvt;
        // Rate and channel count are the same on both sides as the loop above has dealt with them;
        // only the sample format may still change.
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels_), freq_, format_,
                              static_cast<Uint8>(channels_), freq_) < 0)
            return nullptr;
        size_t bytes = pcm.size() * sizeof(Sint16);
        cvt.len = static_cast<int>(bytes);
        // SDL converts in place, so the buffer needs room for the largest stage, len_mult times
        // the input. It comes from SDL_malloc because the mixer later frees it with SDL's own
        // allocator.
        Uint8* buf = static_cast<Uint8*>(SDL_malloc(bytes * std::max(1, cvt.len_mult)));
        if (!buf) return nullptr;
        SDL_memcpy(buf, pcm.data(), bytes);
        cvt.buf = buf;
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            SDL_free(buf);
            return nullptr;
        }
        // len_cvt is filled in only by a conversion; without one the input length stands.
        Uint32 len = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
        // The chunk points at this buffer without copying it, so the buffer is freed here only if
        // no chunk was made.
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf, len);
        if (!chunk) {
            SDL_free(buf);
            return nullptr;
        }
        chunk->allocated = 1;  // Mix_FreeChunk releases the buffer with the chunk
        return chunk;
    }

    int freq_;
    Uint16 format_;
    int channels_;
    std::unordered_map<const AudioClip*, Entry> chunks_;
    std::vector<Voice> owner_;
    std::vector<std::string> history_;
    Voice next_ = 0;
};

std::unique_ptr<AudioDevice> open_sdl_audio();

#ifdef __EMSCRIPTEN__
// A browser page makes its audio context when the device opens, which takes long enough to hold
// the loading panel back: the device opens when the engine prepares it, after the first frame,
// or when something plays before that.
class DeferredAudio final : public AudioDevice {
public:
    Voice Play(const ClipRef& clip, float volume, bool loop) override { return device().Play(clip, volume, loop); }
    void Stop(Voice v) override {
        // No voice exists before the device opens, so there is nothing to stop and no reason to
        // open it.
        if (real_) real_->Stop(v);
    }
    void SetVolume(Voice v, float volume) override {
        if (real_) real_->SetVolume(v, volume);
    }
    [[nodiscard]] bool IsPlaying(Voice v) const override { return real_ && real_->IsPlaying(v); }
    void StopAll() override {
        if (real_) real_->StopAll();
    }
    [[nodiscard]] const std::vector<std::string>& History() const override { return real_ ? real_->History() : none_; }
    void Prepare() override { (void)device(); }

private:
    // Opens once. A failed open leaves the silent device here, so the result is never null and the
    // open is not tried again.
    AudioDevice& device() {
        if (!real_) real_ = open_sdl_audio();
        return *real_;
    }
    std::unique_ptr<AudioDevice> real_;
    std::vector<std::string> none_;
};
#endif

}  // namespace

std::unique_ptr<AudioDevice> make_sdl_audio() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<DeferredAudio>();
#else
    return open_sdl_audio();
#endif
}

namespace {

std::unique_ptr<AudioDevice> open_sdl_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warning(std::string("audio: no audio subsystem, playing silently: ") + SDL_GetError());
        return make_null_audio();
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log_warning(std::string("audio: cannot open the device, playing silently: ") + Mix_GetError());
        // Undoes the successful init above, since the silent device returned here will not.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return make_null_audio();
    }
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    // The device may have opened with other values than those asked for, and clips are converted
    // to what it really uses.
    Mix_QuerySpec(&freq, &format, &channels);
    return std::make_unique<SdlAudio>(freq, format, channels);
}

}  // namespace

}  // namespace nk
