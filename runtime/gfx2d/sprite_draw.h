// Sprite drawing: pictures from the slots of sprite_slots.h put on the
// current render target plain, stretched (negative sizes mirror), zoomed,
// rotated, as animation frames cut from a sheet, and as free textured
// polygons; the blending mode and alpha test that govern every draw.
// Coordinates are pixels of the viewport, origin top-left, y down; angles
// in degrees, positive turning counter-clockwise on screen. A draw from a
// free slot shows nothing. Quads are queued (draw_queue.h), so GL sees them
// when something else needs it or the frame ends.
#pragma once

#include <cstdint>

namespace qbx {

void DrawSprite(int32_t slot, int32_t x, int32_t y);
void StretchSprite(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h);
void DrawSpriteZoom(int32_t slot, double x, double y, double zoom_x, double zoom_y);
void DrawSpriteRotated(int32_t slot, double x, double y, double angle);
void DrawSpriteRotZoom(int32_t slot, double x, double y, double angle, double zoom);

// Frames run left to right, then top to bottom; the size is kept only for
// a loaded slot. LoadAnim is LoadSprite followed by SetAnimFrameSize.
void SetAnimFrameSize(int32_t slot, int32_t frame_width, int32_t frame_height);
void LoadAnim(const char* name, int32_t slot, int32_t frame_width, int32_t frame_height);
void DrawAnim(int32_t slot, int32_t frame, int32_t x, int32_t y);
void DrawAnimRotZoom(int32_t slot, int32_t frame, double x, double y, double angle, double zoom);
void StretchAnim(int32_t slot, int32_t frame, int32_t x, int32_t y, int32_t w, int32_t h);

// Polygon lists: mode 0 fan, 1 separate triangles, 2 strip. Texture
// coordinates are pixels of the picture, y from its top. PolygonSplit
// starts a new strip inside a strip list. EndPolygon draws the list and
// keeps it, so it can be drawn again.
void BeginPolygon(int32_t slot, int32_t mode);
void PolygonVertex(double x, double y, double tx, double ty, int32_t colour);
void PolygonSplit();
void EndPolygon();

// 0: opaque; > 0: additive; < 0: translucent; |value| (at most 1) is the
// alpha that modulates later draws.
void SetAlphaMode(double value);
// Pixels with alpha not above ref are not drawn; ref >= 1 turns the test off.
void SetAlphaTest(double ref);

// Binds a slot's texture on unit 0 (a negative slot: untextured) with unit
// 1 off, wrapping, for drawing that does not go through the queue
// (polygons, collision masks).
void BindSpriteSlot(int32_t slot);

// The polygon list as it stands, for the tests of its growth and splits.
struct PolygonVertexData {
  float x, y, u, v;
  uint8_t r, g, b, a;
};
static_assert(sizeof(PolygonVertexData) == 20);
int32_t PolygonVertexCount();
int32_t PolygonCapacity();
const PolygonVertexData* PolygonVertices();

}  // namespace qbx
