// The simulation's float functions give the double function's result rounded once, whichever C
// library the program was built against, so a desktop recording replays exactly in a browser.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Inputs through a volatile, so the compiler cannot work the answers out itself.
float opaque(float v) {
    volatile float x = v;
    return x;
}

}  // namespace

TEST(SameMath, FloatFunctionsAreTheDoubleOnesRoundedOnce) {
    // 0x1.0007a2p-7 is one where the desktop's C library rounds atan2f the other way.
    const float inputs[] = {0x1.0007a2p-7f, 0x1.00a04ap-7f, 0.0f, -0.0f, 1e-8f, 0.5f, 1.0f, 1.5707964f, 3.1415927f, -2.75f, 10.0f, 123.456f,
                            -1000.25f, 65536.5f, 1e6f};
    for (float in : inputs) {
        const float x = opaque(in);
        SCOPED_TRACE(x);
        EXPECT_TRUE(same_bits(std::sin(x), static_cast<float>(std::sin(double(x)))));
        EXPECT_TRUE(same_bits(std::cos(x), static_cast<float>(std::cos(double(x)))));
        EXPECT_TRUE(same_bits(std::atan2(x, opaque(0.75f)), static_cast<float>(std::atan2(double(x), 0.75))));
        EXPECT_TRUE(same_bits(std::tanh(x), static_cast<float>(std::tanh(double(x)))));
        EXPECT_TRUE(same_bits(std::hypot(x, opaque(3.0f)), static_cast<float>(std::hypot(double(x), 3.0))));
        if (std::fabs(x) < 80) {
            EXPECT_TRUE(same_bits(std::exp(x), static_cast<float>(std::exp(double(x)))));
        }
        if (x > 0) {
            EXPECT_TRUE(same_bits(std::pow(x, opaque(1.7f)), static_cast<float>(std::pow(double(x), double(1.7f)))));
        }
        if (std::fabs(x) <= 1) {
            EXPECT_TRUE(same_bits(std::acos(x), static_cast<float>(std::acos(double(x)))));
        }
        float s = 0, c = 0;
        sincosf(x, &s, &c);
        EXPECT_TRUE(same_bits(s, static_cast<float>(std::sin(double(x)))));
        EXPECT_TRUE(same_bits(c, static_cast<float>(std::cos(double(x)))));
    }
}

TEST(SameMath, SharedLibrariesCallTheProgramsFunctions) {
    // Box2D (a shared library on the desktop) turns every body's angle into a rotation through
    // sinf and cosf inside itself: those calls must reach the program's functions, not the C
    // library's, or the two builds' physics part ways.
    for (const char* name : {"sinf", "cosf", "sincosf", "atan2f", "acosf", "expf", "powf", "tanhf", "hypotf"}) {
        void* program = dlsym(RTLD_DEFAULT, name);
        void* library = dlsym(RTLD_NEXT, name);
        ASSERT_NE(program, nullptr) << name;
        EXPECT_NE(program, library) << name << " resolves to the C library's own";
    }
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    body->SetTransform(b2Vec2(0, 0), opaque(2.5f));
    EXPECT_TRUE(same_bits(body->GetTransform().q.s, static_cast<float>(std::sin(2.5))));
}
