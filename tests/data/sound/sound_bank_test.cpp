#include <gtest/gtest.h>

#include <cmath>

#include "data/sound/sound_bank.h"

using namespace nk;

TEST(SoundBank, FourteenDistinctClipsInRange) {
    const auto& clips = nockout::EffectClips();
    ASSERT_EQ(clips.size(), size_t(nockout::kEffectClipCount));
    for (size_t i = 0; i < clips.size(); ++i) {
        const AudioClip& c = *clips[i];
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.Length(), 0.04f);
        EXPECT_LT(c.Length(), 2.0f);  // effects, not music
        float peak = 0;
        for (float s : c.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.3f);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(c.name, clips[j]->name);
    }
    EXPECT_EQ(nockout::EffectClip(0), clips[0]);
    EXPECT_EQ(nockout::EffectClip(14), nullptr);
    EXPECT_EQ(nockout::EffectClip(-1), nullptr);
    // The sounds that follow one another in a fight differ in length as they do in feel.
    EXPECT_LT(nockout::EffectClip(0)->Length(), nockout::EffectClip(4)->Length());  // click vs win
}

TEST(SoundBank, EachWorldHasTwoLoopsOfOneLength) {
    for (int w : {0, 3, 5, 9}) {
        SCOPED_TRACE(w);
        ClipRef main = nockout::MusicClip(w, 0), sub = nockout::MusicClip(w, 1);
        ASSERT_TRUE(main && sub);
        EXPECT_EQ(main->samples.size(), sub->samples.size());
        EXPECT_GT(main->Length(), 4.0f);
        EXPECT_NE(main->samples, sub->samples);
        EXPECT_EQ(nockout::MusicClip(w, 0), main);  // made once
    }
    EXPECT_NE(nockout::MusicClip(0, 0)->samples, nockout::MusicClip(2, 0)->samples);
    EXPECT_EQ(nockout::MusicTracks(6, 1).size(), 6u);
}
