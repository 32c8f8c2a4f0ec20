/*
 * Walks the particle template table by name: a listed name must resolve to a config that emits and
 * lasts, an unlisted one to null, and the blood scale must rise with each setting and reach 1 at
 * setting 2.
 */
#include <gtest/gtest.h>

#include "combat/art/particle_templates.h"

using namespace nk;

TEST(ParticleTemplates, EveryCombatEffectHasALookAndBloodFollowsTheSetting) {
    const auto& names = nockout::ParticleTemplateNames();
    EXPECT_EQ(names.size(), 15u);
    for (const std::string& n : names) {
        const ParticleConfig* c = nockout::ParticleTemplate(n);
        // Stops the test here, since the next lines read through the pointer.
        ASSERT_NE(c, nullptr) << n;
        EXPECT_TRUE(c->burst > 0 || c->rate > 0) << n;
        EXPECT_GT(c->lifetimeMax, 0) << n;
    }
    EXPECT_EQ(nockout::ParticleTemplate("Nope"), nullptr);
    EXPECT_LT(nockout::BloodParticleScale(0), nockout::BloodParticleScale(1));
    EXPECT_LT(nockout::BloodParticleScale(1), nockout::BloodParticleScale(2));
    EXPECT_FLOAT_EQ(nockout::BloodParticleScale(2), 1.0f);
    // The effects that stay until their owner removes them loop.
    for (const char* looping : {"Fire_Burn", "Poison_Toxic", "Freeze", "Shield"}) EXPECT_TRUE(nockout::ParticleTemplate(looping)->loop) << looping;
}
