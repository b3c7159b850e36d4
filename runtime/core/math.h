// Math helpers for the application: trigonometry in degrees and the numeric
// commands with the guards a game wants (a zero divisor gives 0, arc sine and
// arc cosine clamp instead of returning not-a-number).
//
// None of them sets the runtime status. Depends only on the C math library.
#pragma once

#include <cstdint>

namespace qbx {

double Sine(double degrees);
double Cosine(double degrees);
double Tangent(double degrees);
// Angle of the point (x, y) in degrees, -180 to 180.
double ArcTangent(double y, double x);
// x >= 1 gives 90 (0 for ArcCosine) and x <= -1 gives -90 (180) exactly.
double ArcSine(double x);
double ArcCosine(double x);

// Truncating remainder with the sign of a; b = 0 gives 0, and so does
// INT32_MIN by -1 (whose quotient does not exist as an int).
int32_t IntRemainder(int32_t a, int32_t b);
// fmod(x, y); y = 0 gives 0.
double RealRemainder(double x, double y);

double SquareRoot(double x);
double Logarithm(double x);
double Power(double base, double exponent);

}  // namespace qbx
