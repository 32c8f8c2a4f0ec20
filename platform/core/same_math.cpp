// The float functions the simulation calls (the game's and Box2D's), the same on every build.
//
// A duel recorded on the desktop must replay exactly in the browser, and the two builds carry
// different C libraries: their sinf, cosf, atan2f... may round the last bit differently, and
// one bit in a body's rotation is enough for the whole match to drift apart. Each function here
// works in double and rounds once to float: both libraries' double functions are within one unit
// in the last place, so the float results agree but for ties far rarer than a match's calls.
// Defined in the program, these replace the C library's float versions everywhere, Box2D's calls
// included (a static library in the browser; the program's symbol comes first on the desktop).
#include <cmath>

extern "C" void sincos(double x, double* s, double* c);  // the C library's, both from one reduction

namespace {

// Through a pointer, so the compiler cannot fold (float)sin((double)x) back into sinf(x).
double (*volatile g_sin)(double) = ::sin;
double (*volatile g_cos)(double) = ::cos;
void (*volatile g_sincos)(double, double*, double*) = ::sincos;
double (*volatile g_tan)(double) = ::tan;
double (*volatile g_asin)(double) = ::asin;
double (*volatile g_acos)(double) = ::acos;
double (*volatile g_atan)(double) = ::atan;
double (*volatile g_atan2)(double, double) = ::atan2;
double (*volatile g_exp)(double) = ::exp;
double (*volatile g_log)(double) = ::log;
double (*volatile g_pow)(double, double) = ::pow;
double (*volatile g_tanh)(double) = ::tanh;
double (*volatile g_hypot)(double, double) = ::hypot;

}  // namespace

extern "C" {

float sinf(float x) { return static_cast<float>(g_sin(x)); }
float cosf(float x) { return static_cast<float>(g_cos(x)); }
// One call for both halves: the C library's sincos gives the same bits as its sin and cos apart,
// for half the work of two calls.
void sincosf(float x, float* s, float* c) {
    double ds = 0, dc = 0;
    g_sincos(x, &ds, &dc);
    *s = static_cast<float>(ds);
    *c = static_cast<float>(dc);
}
float tanf(float x) { return static_cast<float>(g_tan(x)); }
float asinf(float x) { return static_cast<float>(g_asin(x)); }
float acosf(float x) { return static_cast<float>(g_acos(x)); }
float atanf(float x) { return static_cast<float>(g_atan(x)); }
float atan2f(float y, float x) { return static_cast<float>(g_atan2(y, x)); }
float expf(float x) { return static_cast<float>(g_exp(x)); }
float logf(float x) { return static_cast<float>(g_log(x)); }
float powf(float x, float y) { return static_cast<float>(g_pow(x, y)); }
float tanhf(float x) { return static_cast<float>(g_tanh(x)); }
float hypotf(float x, float y) { return static_cast<float>(g_hypot(x, y)); }

}  // extern "C"
