// The C library's float trigonometry and powf, defined by the program itself so that every build
// gets the same bits from them: glibc (native) and musl (the browser's C library) each round
// their own float kernels differently in the last bit for a few inputs in a hundred, and the
// physics library's contact correction (atan2f, sincosf) turns such a bit into runs that drift
// apart. Each function here is worked out in double and rounded once to float: the double
// functions of both libraries are within an ulp of the true value, so the rounded result is the
// same float on both unless the true value lies within about 2^-29 of a float's ulp of a
// rounding midpoint. Measured against musl's sources built natively: the same bits for every one
// of the 2^32 floats into sin, cos, tan, asin, acos and atan, and for 4 x 10^8 pairs into atan2
// and pow, where the libraries' own float functions differed on 1 to 13 inputs in a hundred. Their
// powf agreed (one source), but it is the last float function the physics library calls that is
// not exact (sqrtf and fmodf are), so it is here too.
//
// The native program defines them in its executable, so its dynamic symbol table offers them
// before libm's to the shared physics libraries (engine/CMakeLists.txt makes every program that
// links the engine take this file); in the browser's static link they stand in for musl's.
// This file is built without builtins (see engine/CMakeLists.txt), includes no maths header
// (whose declarations differ in their exception specifications between the two libraries) and
// reaches the double functions through the compiler's __builtin_ names, which call them.

extern "C" {

float sinf(float x) {
    return static_cast<float>(__builtin_sin(static_cast<double>(x)));
}

float cosf(float x) {
    return static_cast<float>(__builtin_cos(static_cast<double>(x)));
}

void sincosf(float x, float* sine, float* cosine) {
    const double d = x;
    *sine = static_cast<float>(__builtin_sin(d));
    *cosine = static_cast<float>(__builtin_cos(d));
}

float tanf(float x) {
    return static_cast<float>(__builtin_tan(static_cast<double>(x)));
}

float asinf(float x) {
    return static_cast<float>(__builtin_asin(static_cast<double>(x)));
}

float acosf(float x) {
    return static_cast<float>(__builtin_acos(static_cast<double>(x)));
}

float atanf(float x) {
    return static_cast<float>(__builtin_atan(static_cast<double>(x)));
}

float atan2f(float y, float x) {
    return static_cast<float>(__builtin_atan2(static_cast<double>(y), static_cast<double>(x)));
}

float powf(float x, float y) {
    return static_cast<float>(__builtin_pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // extern "C"
