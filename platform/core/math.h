/*
 * Provides small value types for 2D points, colours and transforms, with a few scalar helpers. An
 * Affine made by TRS scales first, then rotates, then moves, and a product applies its right-hand
 * side first, so a parent's matrix stands to the left of its child's. Angles are passed in and
 * returned in degrees; radians appear only inside the functions.
 */
#pragma once
// Small 2D math in the engine's conventions: world y points up, angles are degrees counter-clockwise.
#include <algorithm>
#include <limits>
#include <cmath>
#include <numbers>

namespace nk {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    [[nodiscard]] float Length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] constexpr float SqrLength() const { return x * x + y * y; }
    // A vector too short to give a dependable direction becomes zero, so callers must expect a
    // length of 0 as well as 1.
    [[nodiscard]] Vec2 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{0, 0};
    }
    [[nodiscard]] static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    [[nodiscard]] static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // Angle of the vector in degrees, counter-clockwise from +x.
    [[nodiscard]] float AngleDeg() const { return std::atan2(y, x) * kRad2Deg; }
    [[nodiscard]] static Vec2 FromAngleDeg(float deg) { return {std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)}; }
    // A positive angle turns counter-clockwise: (1, 0) turned by 90 gives (0, 1), apart from
    // rounding.
    [[nodiscard]] Vec2 Rotated(float deg) const {
        float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
        return {x * c - y * s, x * s + y * c};
    }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected and gets z 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }
    constexpr bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    [[nodiscard]] static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // t is not clamped: values outside 0 to 1 go past the end colours. Alpha is blended like the
    // other channels.
    [[nodiscard]] static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

// A 2D affine transform: p' = [a c; b d] p + t. Columns (a,b) and (c,d) are the images of x and y.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;
    Vec2 t{};
    // Scale acts before rotation, so each column is a turned axis times its own scale. With 90
    // degrees and scale (2, 3), (a, b) is about (0, 2) and (c, d) about (-3, 0).
    [[nodiscard]] static Affine TRS(Vec2 pos, float rotDeg, Vec2 scale) {
        float cs = std::cos(rotDeg * kDeg2Rad), sn = std::sin(rotDeg * kDeg2Rad);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos};
    }
    // o acts first: the result applied to p equals Apply(o.Apply(p)), so o's offset is itself
    // turned and scaled here.
    [[nodiscard]] Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                {a * o.t.x + c * o.t.y + t.x, b * o.t.x + d * o.t.y + t.y}};
    }
    [[nodiscard]] Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
    // Leaves out t, because a direction or an offset must not change when the frame moves.
    [[nodiscard]] Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Negative when the transform mirrors, and zero when it flattens the plane to a line or a
    // point.
    [[nodiscard]] float Det() const { return a * d - b * c; }
    [[nodiscard]] Affine Inverse() const {
        float det = Det();
        // A flattened transform, such as one with a scale of 0, has no inverse. The identity is
        // returned to avoid dividing by zero, so the result undoes nothing in that case.
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is -t seen through the inverted axes, so that applying the inverse to t gives
        // the origin.
        return {ia, ib, ic, id, {-(ia * t.x + ic * t.y), -(ib * t.x + id * t.y)}};
    }
};

[[nodiscard]] inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Integer sums and differences that stop at the ends of their type instead of wrapping.
template <class T>
[[nodiscard]] constexpr T SaturatingAdd(T a, T b) noexcept {
    T out{};
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum can pass the top only when b is positive and the bottom only when it is negative, so
    // the sign of b picks the end: for int, max + 1 stays max.
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
template <class T>
[[nodiscard]] constexpr T SaturatingSub(T a, T b) noexcept {
    T out{};
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // Taking away a negative number raises the result, so the test on b is the reverse of the one
    // for sums.
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
[[nodiscard]] inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Wraps an angle into (-180, 180].
[[nodiscard]] inline float WrapAngle(float deg) {
    // fmod leaves an angle under a full turn exactly as it is: only larger ones need it.
    if (!(std::fabs(deg) < 360.0f)) deg = std::fmod(deg, 360.0f);
    // The angle is now less than a full turn from zero, so one step is enough: 270 becomes -90.
    // -180 becomes 180, which leaves a half turn with one form.
    if (deg > 180.0f) deg -= 360.0f;
    if (deg <= -180.0f) deg += 360.0f;
    return deg;
}

}  // namespace nk
