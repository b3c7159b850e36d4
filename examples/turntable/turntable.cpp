// A turntable for 3D objects: a cube built vertex by vertex in two key
// frames (a cube and the same cube squashed) breathes between them while it
// turns under two lights. The arrow keys turn it faster, slower or the
// other way, up and down tilt the camera; Escape quits. Start it with an
// object or scene file ("turntable ship.ddd") to look at that instead.
#include <quorbix/quorbix.h>

#include <cmath>
#include <string>

namespace {

// One side of the cube as a strip of two triangles: the corners a, b, d, c
// of the square a-b-c-d, in the side's colour. `squash` flattens the cube
// along y (frame 1).
void AddSide(const double a[3], const double b[3], const double c[3], const double d[3], int colour,
             double squash) {
  qbx::ObjectNewGroup();
  for (const double* p : {a, b, d, c}) qbx::ObjectAddVertex(p[0], p[1] * squash, p[2], 0, 0, colour);
}

// Frame `frame` of the cube, 2 units across, its sides in six colours.
void AddCube(int frame, double squash) {
  qbx::ObjectFrame(frame);
  double corner[8][3];
  for (int i = 0; i < 8; ++i) {  // bit 0: x, bit 1: y, bit 2: z
    corner[i][0] = (i & 1) ? 1 : -1;
    corner[i][1] = (i & 2) ? 1 : -1;
    corner[i][2] = (i & 4) ? 1 : -1;
  }
  const auto c = [&](int i) { return corner[i]; };
  AddSide(c(4), c(5), c(7), c(6), 0x3030e0, squash);  // front (z = 1): red
  AddSide(c(1), c(0), c(2), c(3), 0x30e030, squash);  // back: green
  AddSide(c(0), c(4), c(6), c(2), 0xe03030, squash);  // left: blue
  AddSide(c(5), c(1), c(3), c(7), 0x30e0e0, squash);  // right: yellow
  AddSide(c(6), c(7), c(3), c(2), 0xe0e0e0, squash);  // top: white
  AddSide(c(0), c(1), c(5), c(4), 0xe030e0, squash);  // bottom: purple
}

void BuildCube(int slot) {
  qbx::SetSmoothing(0);  // flat sides: every triangle keeps its own normal
  qbx::ObjectStart(slot);
  AddCube(0, 1.0);
  AddCube(1, 0.6);
  qbx::ObjectEnd();
}

}  // namespace

void AppMain() {
  qbx::SetCaption("Turntable");
  const std::string file = qbx::ArgumentText();
  const bool own = !file.empty() && qbx::LoadObject(0, file.c_str());
  if (!own) BuildCube(0);
  const qbx::StrValue help(own ? ("Looking at " + file + ". Arrows turn, Escape quits").c_str()
                               : "Arrows turn the cube, Escape quits");

  double angle = 0, speed = 1, tilt = 3;
  for (long frame = 0;; ++frame) {
    if (qbx::KeyState(205)) speed += 0.1;  // right
    if (qbx::KeyState(203)) speed -= 0.1;  // left
    if (qbx::KeyState(200)) tilt += 0.1;   // up
    if (qbx::KeyState(208)) tilt -= 0.1;   // down
    angle += speed;

    qbx::ClearScreen(0x302018);
    qbx::Begin3DMode(50, 0.5, 100);           // 50 degrees of view, from 0.5 to 100 units away
    qbx::CameraPosition(0, tilt, 7, 0, 0, 0);  // looking at the middle from the front
    qbx::SetLight(0, 0xFFFFFF, 0, 0, 0, -1, -1, -1, 180);  // white sunlight from the upper right
    qbx::SetLight(1, 0x503030, 0, 0, 0, 1, 0.5, 0.5, 180);  // a dim blue fill light from the left
    qbx::RotateTransform(angle, 0, 1, 0);
    // Frames 0 and 1 blended: x runs 0..1 and back, once every two seconds.
    const double breath = 0.5 - 0.5 * std::cos(frame * 3.14159265 / 60);
    qbx::DrawObject(0, 0, 1, breath, 0);
    qbx::End3DMode();

    qbx::PrintText(help, 10, 10, 1);
    qbx::ShowScreen();
  }
}
