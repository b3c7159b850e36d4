// The 3D scene commands: programs draw lit, fogged and shadowed 3D into the
// same frame as their 2D graphics. A frame enters 3D with Begin3DMode, places
// the camera and lights, draws, and returns to 2D with End3DMode or simply
// with its next 2D call. Angles are in degrees; colours are red + green *
// 256 + blue * 65536. The scene's values are kept as 32-bit floats.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

// Enters 3D: clears the depth buffer; a perspective view of `fov` degrees
// (vertically) between the near and far planes, or with fov 0 or below an
// orthographic box 100 * near * tan(-fov / 2) high on each side of the
// centre; the camera at the origin looking along -z with y up; no lights,
// fog or culling; depth test on. The viewport is the 2D one.
void Begin3DMode(double fov, double near, double far);
// Closes a pending shadow pass and returns to the 2D state.
void End3DMode();
// Places the camera; also resets the transform stack.
void CameraPosition(double eye_x, double eye_y, double eye_z, double target_x, double target_y,
                    double target_z);
// The up direction the next CameraPosition uses.
void CameraUp(double x, double y, double z);
// 0: no culling; 1: back faces culled, front faces clockwise; -1: back faces
// culled, front faces counter-clockwise. Other values count by their sign.
void SetCulling(int32_t mode);
void SetZBuffer(int32_t on);
// colour -1 switches fog off. Exponential fog has density b; linear fog runs
// from b to c, from the near to the far plane when both are 0.
void SetFog(int32_t colour, int32_t exponential, double b, double c);
// Light slot 0..7 in `colour` at (x, y, z) shining along (dx, dy, dz): spot
// angle up to 90 a spot light of that half-angle, 180 a directional light
// along the direction, other angles a point light; angle 0 switches the
// slot off (and lighting with the last one). Position and direction all 0:
// a light from the viewer. A negative slot also sets the effect light
// (-1 bump shading, -3 stencil shadows, others cel shading), which angle 0
// switches off; in shadow mode the shadow pass opens.
void SetLight(int32_t slot, int32_t colour, double x, double y, double z, double dx, double dy,
              double dz, double angle);
// A directional light from the camera's position towards the origin.
void SetCameraLight(int32_t slot, int32_t colour);
// Normal smoothing of built objects: 0, 1 or 2 (taken modulo 3).
void SetSmoothing(int32_t mode);
// Draws markers at the lights SetLight places (off at start).
void ShowLightMarkers(int32_t on);

// The object transform: 16 levels; a push beyond them and a 17th rotation
// on one level are ignored; a pop at level 0 resets it.
void PushTransform();
void PopTransform();
void MoveTransform(double x, double y, double z);
void ScaleTransform(double x, double y, double z);
void RotateTransform(double angle, double x, double y, double z);

// Debug drawing in world space; sizes and widths are clamped to 1..512.
void DrawDebugPoint(double x, double y, double z, double size, int32_t colour);
void DrawDebugLine(double x1, double y1, double z1, double x2, double y2, double z2, double width,
                   int32_t colour);
// Arrows 20 long along x (red), y (green) and z (blue) from the point.
void DrawAxes(double x, double y, double z);

// Between world space and the logical screen (pixels, y down, as 2D drawing
// counts them after 3D; z 0 at the near plane and 1 at the far plane). A
// point that does not project leaves the results as they were.
void WorldToScreen(double x, double y, double z, double* sx, double* sy, double* sz);
void ScreenToWorld(double sx, double sy, double sz, double* x, double* y, double* z);

// Text in the scene at depth z, under the camera (one unit per pixel of
// the font).
void PrintText(const StrValue& text, double x, double y, double z, int32_t proportional);

// GLSL shaders in 255 slots. Failures are described on the debug output.
// LoadShader returns whether the program linked; UseShader with a slot of
// 255 or more, or a negative one, switches shaders off. The setters act on
// the current shader.
bool LoadShader(int32_t slot, const char* vertex_file, const char* fragment_file);
void UseShader(int32_t slot);
void SetShaderFloat(const char* name, double value);
void SetShaderInt(const char* name, int32_t value);
void SetShaderAttribute(const char* name, double value);

}  // namespace qbx
