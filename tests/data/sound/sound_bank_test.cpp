#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <numbers>
#include <thread>

#include <unistd.h>

#include "data/sound/music.h"
#include "data/sound/sound_bank.h"
#include "data/sound/synth.h"
#include "platform/audio/wav_file.h"

using namespace nk;

namespace {

float rmsDb(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return float(10.0 * std::log10(std::max(sum / double(count), 1e-12)));
}

std::vector<float> sineWave(float hz, float amp, int rate, float seconds) {
    std::vector<float> s(size_t(float(rate) * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2.0f * std::numbers::pi_v<float> * hz * float(i) / float(rate));
    return s;
}

}  // namespace

TEST(SoundBank, FourteenDistinctClipsInRange) {
    const auto& clips = nockout::EffectClips();
    ASSERT_EQ(clips.size(), size_t(nockout::kEffectClipCount));
    for (size_t i = 0; i < clips.size(); ++i) {
        const AudioClip& c = *clips[i];
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.Length(), 0.04f);
        EXPECT_LT(c.Length(), 2.0f);  // effects, not music
        for (size_t j = 0; j < i; ++j) EXPECT_NE(c.name, clips[j]->name);
    }
    EXPECT_EQ(nockout::EffectClip(0), clips[0]);
    EXPECT_EQ(nockout::EffectClip(14), nullptr);
    EXPECT_EQ(nockout::EffectClip(-1), nullptr);
    EXPECT_LT(nockout::EffectClip(0)->Length(), nockout::EffectClip(4)->Length());  // click vs win
}

TEST(SoundBank, EffectsSoundEquallyLoudAndNeverClip) {
    float loudest = -200, quietest = 200;
    for (const ClipRef& c : nockout::EffectClips()) {
        SCOPED_TRACE(c->name);
        const float peak = nockout::synth::peakOf(c->samples);
        EXPECT_LT(peak, 0.99f);
        EXPECT_GT(peak, 0.3f);
        // No run of samples pinned at the peak: the soft knee rounds transients, it never squares them.
        size_t pinned = 0;
        for (float v : c->samples) pinned += std::fabs(v) > 0.999f * peak;
        EXPECT_LT(pinned, 8u);
        const float l = nockout::synth::loudnessDb(c->samples, c->sampleRate);
        loudest = std::max(loudest, l);
        quietest = std::min(quietest, l);
    }
    // A click is no louder than an arrow strike: every clip within 3 dB of every other.
    EXPECT_LT(loudest - quietest, 3.0f);
}

TEST(Loudness, MetersAKnownSineAndWeightsFrequencies) {
    using nockout::synth::loudnessDb;
    // A full-scale 1 kHz sine reads about -3 dB on a K-weighted meter.
    EXPECT_NEAR(loudnessDb(sineWave(1000, 1.0f, 44100, 0.5f), 44100), -3.0f, 0.3f);
    EXPECT_NEAR(loudnessDb(sineWave(1000, 1.0f, 16000, 0.5f), 16000), -3.0f, 0.3f);
    // Half the amplitude is 6 dB down; the same level at 30 Hz counts for far less.
    EXPECT_NEAR(loudnessDb(sineWave(1000, 0.5f, 44100, 0.5f), 44100), -9.0f, 0.3f);
    EXPECT_LT(loudnessDb(sineWave(30, 1.0f, 44100, 0.5f), 44100), -6.0f);
    // The loudest 100 ms counts, not the silence around it.
    auto burst = sineWave(1000, 1.0f, 44100, 0.2f);
    burst.insert(burst.begin(), 44100, 0.0f);
    EXPECT_NEAR(loudnessDb(burst, 44100), -3.0f, 0.3f);
    EXPECT_LT(loudnessDb(std::vector<float>(1000, 0.0f), 44100), -100.0f);
}

// The passes over a whole track, made in pieces of any size (pass boundaries fall inside a piece,
// a piece of one sample, more than is left), leave every sample exactly as the one-call form does.
TEST(Synth, LoopPassesMadeInPiecesLeaveWhatOneCallLeaves) {
    namespace synth = nockout::synth;
    const int rate = 16000;
    std::vector<float> dry(3001), send(3001);
    synth::Noise rnd(7);
    for (size_t i = 0; i < dry.size(); ++i) {
        dry[i] = 0.3f * rnd.next();
        send[i] = i % 400 < 40 ? 0.8f * rnd.next() : 0.0f;  // bursts, so the tails matter
    }
    struct Pass {
        const char* name;
        std::function<void(std::vector<float>&, const std::vector<float>&)> whole;
        std::function<std::function<bool(size_t)>(std::vector<float>&, const std::vector<float>&)> make;
    };
    const std::vector<Pass> passes = {
        {"delay", [&](auto& d, auto& s) { synth::loopDelay(d, s, rate, 0.05f, 0.35f, 0.5f); },
         [&](auto& d, auto& s) {
             auto p = std::make_shared<synth::LoopDelay>(d, s, rate, 0.05f, 0.35f, 0.5f);
             return std::function<bool(size_t)>([p](size_t n) { return p->Run(n); });
         }},
        {"reverb", [&](auto& d, auto& s) { synth::loopReverb(d, s, rate, 1.4f, 0.35f, 0.6f); },
         [&](auto& d, auto& s) {
             auto p = std::make_shared<synth::LoopReverb>(d, s, rate, 1.4f, 0.35f, 0.6f);
             return std::function<bool(size_t)>([p](size_t n) { return p->Run(n); });
         }},
        {"lowpass", [&](auto& d, auto&) { synth::lowpass(d, rate, 1500.0f); },
         [&](auto& d, auto&) {
             auto p = std::make_shared<synth::Lowpass>(d, rate, 1500.0f);
             return std::function<bool(size_t)>([p](size_t n) { return p->Run(n); });
         }},
        {"normalise", [&](auto& d, auto&) { synth::normalise(d, 0.8f); },
         [&](auto& d, auto&) {
             auto p = std::make_shared<synth::Normalise>(d, 0.8f);
             return std::function<bool(size_t)>([p](size_t n) { return p->Run(n); });
         }},
    };
    for (const Pass& pass : passes) {
        std::vector<float> whole = dry;
        pass.whole(whole, send);
        ASSERT_NE(whole, dry) << pass.name;  // the fixture is one the pass changes
        for (size_t piece : {size_t(1), size_t(7), size_t(1000), dry.size() - 1, dry.size(), dry.size() + 3}) {
            SCOPED_TRACE(std::string(pass.name) + " in pieces of " + std::to_string(piece));
            std::vector<float> out = dry;
            auto run = pass.make(out, send);
            size_t calls = 1;
            while (run(piece)) ++calls;
            EXPECT_EQ(out, whole);
            EXPECT_LE(calls, 3 * dry.size() / piece + 3);  // no call that does nothing
            EXPECT_FALSE(run(piece));                       // done stays done
            EXPECT_EQ(out, whole);
        }
        // Nothing to work on: done at once, nothing touched.
        std::vector<float> none, noSend;
        EXPECT_FALSE(pass.make(none, noSend)(1)) << pass.name;
    }
    // Silence stays silence (no peak to scale to).
    std::vector<float> quiet(100, 0.0f);
    synth::Normalise z(quiet, 0.8f);
    while (z.Run(9)) {
    }
    EXPECT_EQ(quiet, std::vector<float>(100, 0.0f));
}

class WorldMusic : public ::testing::TestWithParam<int> {};

TEST_P(WorldMusic, LongPiecesThatLoopWithoutASeam) {
    const int w = GetParam();
    ClipRef main = nockout::MusicClip(w, 0), sub = nockout::MusicClip(w, 1);
    ASSERT_TRUE(main && sub);
    EXPECT_EQ(nockout::MusicClip(w, 0), main);  // made once
    EXPECT_LE(main->sampleRate, 16000);          // nothing above 8 kHz can be in it
    EXPECT_GE(main->Length(), 60.0f);
    // The layers stay in step when looped together: one length, to the sample.
    EXPECT_EQ(main->samples.size(), sub->samples.size());
    const nockout::MusicInfo info = nockout::DescribeMusic(w);
    EXPECT_GE(info.bars, 32);
    EXPECT_EQ(info.bars % info.barsPerSection, 0);
    EXPECT_NEAR(float(info.bars) * 4.0f * 60.0f / info.bpm, main->Length(), 0.01f);

    // The seam is one more bar line: the jump across it and the level before it are like those of
    // the bar lines inside the piece (notes ring on from the last bar into the first).
    const double samplesPerBar = double(main->samples.size()) / info.bars;
    for (const ClipRef& c : {main, sub}) {
        SCOPED_TRACE(c->name);
        const auto& s = c->samples;
        const size_t n = s.size(), win = size_t(c->sampleRate / 20);
        EXPECT_LT(nockout::synth::peakOf(s), 1.0f);
        float barJump = 0, quietestBefore = 0;
        for (int bar = 1; bar < info.bars; ++bar) {
            const size_t k = size_t(std::lround(bar * samplesPerBar));
            for (size_t j = k - 2; j <= k + 2; ++j) barJump = std::max(barJump, std::fabs(s[j] - s[j - 1]));
            const float before = rmsDb(s, k - win, win);
            quietestBefore = bar == 1 ? before : std::min(quietestBefore, before);
        }
        EXPECT_LE(std::fabs(s[0] - s[n - 1]), barJump);
        EXPECT_GE(rmsDb(s, n - win, win), quietestBefore - 3.0f);  // no fade-out before the loop
    }
    // The second layer is heard over the first, not a whisper under it.
    EXPECT_NE(main->samples, sub->samples);
    EXPECT_GT(nockout::synth::loudnessDb(sub->samples, sub->sampleRate),
              nockout::synth::loudnessDb(main->samples, main->sampleRate) - 6.0f);
}

// The six designed worlds and one past them.
INSTANTIATE_TEST_SUITE_P(Worlds, WorldMusic, ::testing::Values(0, 1, 2, 3, 4, 5, 8));

TEST(SoundBank, WorldsDifferAndTracksAreSafeToAskForFromTwoThreads) {
    ClipRef a, b;
    std::thread t([&] { a = nockout::MusicClip(3, 1); });
    b = nockout::MusicClip(3, 1);
    t.join();
    EXPECT_EQ(a, b);  // made once, whoever asked first
    // The frame asks without waiting, and gets a world only once both its layers exist.
    EXPECT_EQ(nockout::ReadyMusicClip(9, 0), nullptr);
    ClipRef main9 = nockout::MusicClip(9, 0);
    EXPECT_EQ(nockout::ReadyMusicClip(9, 0), nullptr);
    ClipRef sub9 = nockout::MusicClip(9, 1);
    EXPECT_EQ(nockout::ReadyMusicClip(9, 0), main9);
    EXPECT_EQ(nockout::ReadyMusicClip(9, 1), sub9);
    EXPECT_NE(nockout::DescribeMusic(0).key, nockout::DescribeMusic(2).key);
    EXPECT_NE(nockout::DescribeMusic(0).bpm, nockout::DescribeMusic(2).bpm);
    EXPECT_EQ(nockout::MusicTracks(2, 1).size(), 2u);
}

// The music makers take the world a backdrop waits for before any other, and a newer wait (a
// match opened in another world) before an older one; a track left half made and taken up again
// later is the same, to the sample, as one made in one go.
TEST(SoundBank, TheWorldABackdropWaitsForIsMadeFirst) {
    // How many steps a track takes when nothing else is made between them.
    auto steps = [](int w, int t) {
        nockout::MusicMaker m(w, t);
        int n = 1;
        while (m.Step()) ++n;
        return n;
    };
    const int for7 = steps(7, 0) + steps(7, 1), for6 = steps(6, 0) + steps(6, 1);
    // No world of the default order: only what is waited for is made.
    EXPECT_FALSE(nockout::MakeMusicStep(0));
    ASSERT_EQ(nockout::ReadyMusicClip(7, 0), nullptr);  // world 7's backdrop waits for its music
    for (int i = 0; i < for7 / 2; ++i) ASSERT_TRUE(nockout::MakeMusicStep(0));
    ASSERT_EQ(nockout::ReadyMusicClip(6, 1), nullptr);  // the player opens a match in world 6
    for (int i = 0; i < for6; ++i) ASSERT_TRUE(nockout::MakeMusicStep(0));
    EXPECT_NE(nockout::ReadyMusicClip(6, 0), nullptr) << "world 6 is made straight after it is asked for";
    EXPECT_EQ(nockout::ReadyMusicClip(7, 0), nullptr) << "world 7 waits, half made";
    for (int i = 0; i < for7 - for7 / 2; ++i) ASSERT_TRUE(nockout::MakeMusicStep(0));
    EXPECT_FALSE(nockout::MakeMusicStep(0)) << "nothing more was asked for";
    for (int t = 0; t < 2; ++t) {
        const ClipRef made = nockout::ReadyMusicClip(7, t), whole = nockout::ComposeMusic(7, t);
        ASSERT_TRUE(made && whole);
        EXPECT_EQ(made->samples, whole->samples) << "track " << t;
    }
}

TEST(WavFile, WritesAPlayableSixteenBitMonoFile) {
    AudioClip clip;
    clip.name = "t";
    clip.sampleRate = 8000;
    clip.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};  // the last is out of range and is clamped
    const auto dir = std::filesystem::temp_directory_path() / ("nk_wav_" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(EnsureFolder(dir / "deeper", error)) << error;
    const auto file = dir / "deeper" / "t.wav";
    ASSERT_TRUE(WriteWav(file, clip, error)) << error;
    std::ifstream f(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    auto u32 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | unsigned(bytes[at + 3]) << 24; };
    auto s16 = [&](size_t at) { return int16_t(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(u32(4), 36u + 12u);
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(u32(40), 12u);
    EXPECT_EQ(s16(44 + 2), 16384);
    EXPECT_EQ(s16(44 + 6), 32767);
    EXPECT_EQ(s16(44 + 10), 32767);
    EXPECT_FALSE(WriteWav(dir / "missing" / "x" / "t.wav", clip, error));
    EXPECT_NE(error.find("cannot"), std::string::npos);
    std::filesystem::remove_all(dir);
}
