#include <chrono>
#include <unordered_map>

#include "platform/audio/audio.h"

namespace nk {
namespace {

// A silent device: it keeps the books of what plays (a clip plays for its length of real time)
// so that everything above it behaves as with a sound card.
class NullAudio final : public AudioDevice {
public:
    Voice Play(const ClipRef& clip, float volume, bool loop) override {
        if (!clip) return 0;
        history_.push_back(clip->name);
        if (history_.size() > kHistoryLimit) history_.erase(history_.begin(), history_.begin() + kHistoryLimit / 2);
        // Finished one-shots are forgotten, so a long silent run keeps no books of old sounds.
        double t = now();
        std::erase_if(voices_, [t](const auto& kv) { return !kv.second.loop && t - kv.second.started >= kv.second.length; });
        Voice v = ++next_;
        voices_[v] = {clip->Length(), t, volume, loop};
        return v;
    }
    void Stop(Voice v) override { voices_.erase(v); }
    void SetVolume(Voice v, float volume) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = volume;
    }
    [[nodiscard]] bool IsPlaying(Voice v) const override {
        auto it = voices_.find(v);
        if (it == voices_.end()) return false;
        return it->second.loop || now() - it->second.started < it->second.length;
    }
    void StopAll() override { voices_.clear(); }
    [[nodiscard]] const std::vector<std::string>& History() const override { return history_; }
    [[nodiscard]] bool Audible() const override { return false; }

private:
    static constexpr size_t kHistoryLimit = 4096;
    struct State {
        float length;
        double started;
        float volume;
        bool loop;
    };
    [[nodiscard]] static double now() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    std::unordered_map<Voice, State> voices_;
    std::vector<std::string> history_;
    Voice next_ = 0;
};

// The device the running match plays on, per thread like the store: a duel on a worker thread
// plays into a silent device of its own.
thread_local AudioDevice* g_device = nullptr;

}  // namespace

std::unique_ptr<AudioDevice> make_null_audio() { return std::make_unique<NullAudio>(); }

AudioDevice& audio() {
    thread_local NullAudio fallback;
    return g_device ? *g_device : fallback;
}

void set_audio(AudioDevice* d) noexcept { g_device = d; }

}  // namespace nk
