// Small three-component vector helpers of the camera rules: positions are four floats (x, y, z, w) of
// which these read and write x, y and z only. A zero vector normalises to zero.
#pragma once

#include <algorithm>
#include <cmath>

namespace camvec {

inline void Set(float* o, float x, float y, float z) {
    o[0] = x;
    o[1] = y;
    o[2] = z;
}
inline void Copy3(const float* a, float* o) {
    o[0] = a[0];
    o[1] = a[1];
    o[2] = a[2];
}
inline void Copy4(const float* a, float* o) {
    for (int k = 0; k < 4; ++k) o[k] = a[k];
}
inline void Sub(const float* a, const float* b, float* o) {
    Set(o, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline void Add(const float* a, const float* b, float* o) {
    Set(o, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
// o = a + b * k
inline void AddScaled(const float* a, const float* b, float k, float* o) {
    Set(o, a[0] + b[0] * k, a[1] + b[1] * k, a[2] + b[2] * k);
}
inline float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float Len(const float* a) {
    return std::sqrt(Dot(a, a));
}
inline float Dist(const float* a, const float* b) {
    float d[3];
    Sub(a, b, d);
    return Len(d);
}
inline float HDist(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2]));
}
inline void Cross(const float* a, const float* b, float* o) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    Set(o, x, y, z);
}
// Unit vector of a (zero stays zero); returns the length.
inline float Unit(const float* a, float* o) {
    const float l = Len(a);
    if (l > 0.0f) Set(o, a[0] / l, a[1] / l, a[2] / l);
    else Set(o, 0.0f, 0.0f, 0.0f);
    return l;
}
// Horizontal unit direction from a to b (zero when they share x and z); returns the horizontal distance.
inline float HDir(const float* a, const float* b, float* o) {
    const float d[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
    return Unit(d, o);
}
// acos of a dot product clamped to -1 .. 1.
inline float SafeAcos(float c) {
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}
// Turns the horizontal direction (x, z) by angle t about the vertical axis.
inline void TurnY(const float* v, float t, float* o) {
    const float c = std::cos(t), s = std::sin(t);
    const float x = v[0] * c - v[2] * s, z = v[2] * c + v[0] * s;
    Set(o, x, v[1], z);
}
// Rotates v about the unit axis by angle t (right-hand rule); a zero axis leaves v as it is.
inline void Rotate(const float* v, const float* axis, float t, float* o) {
    if (Len(axis) == 0.0f) {
        Copy3(v, o);
        return;
    }
    const float c = std::cos(t), s = std::sin(t);
    float kxv[3];
    Cross(axis, v, kxv);
    const float kd = Dot(axis, v) * (1.0f - c);
    Set(o, v[0] * c + kxv[0] * s + axis[0] * kd, v[1] * c + kxv[1] * s + axis[1] * kd,
        v[2] * c + kxv[2] * s + axis[2] * kd);
}

}  // namespace camvec
