// Math helpers (see math.h).
#include "core/math.h"

#include <cmath>

namespace qbx {
namespace {
// Degrees become radians by this factor: Sine(30) takes sin(0.5236), which is 0.5. ArcTangent
// multiplies by the inverse factor on the way back.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
}  // namespace

double Sine(double degrees) { return std::sin(degrees * kRadiansPerDegree); }
double Cosine(double degrees) { return std::cos(degrees * kRadiansPerDegree); }
double Tangent(double degrees) { return std::tan(degrees * kRadiansPerDegree); }
double ArcTangent(double y, double x) { return std::atan2(y, x) * kDegreesPerRadian; }

double ArcSine(double x) {
  // asin outside -1..1 gives not-a-number, so the ends are returned directly. For example,
  // ArcSine(1.2) gives 90 and ArcSine(-3) gives -90.
  if (x >= 1.0) return 90.0;
  if (x <= -1.0) return -90.0;
  return std::asin(x) * kDegreesPerRadian;
}

double ArcCosine(double x) {
  if (x >= 1.0) return 0.0;
  if (x <= -1.0) return 180.0;
  return std::acos(x) * kDegreesPerRadian;
}

int32_t IntRemainder(int32_t a, int32_t b) {
  // Any a % -1 is 0, so returning early loses nothing and avoids INT32_MIN % -1, which overflows.
  if (b == 0 || b == -1) return 0;
  return a % b;
}

double RealRemainder(double x, double y) { return y == 0.0 ? 0.0 : std::fmod(x, y); }

double SquareRoot(double x) { return std::sqrt(x); }
double Logarithm(double x) { return std::log(x); }
double Power(double base, double exponent) { return std::pow(base, exponent); }

}  // namespace qbx
