/*
 * Draws a hamster out of filled ellipses into palette-indexed pictures, one for each row of a pose
 * table. Draw turns a pose into positions, the canvas scales and clips them and sets the pixels,
 * and the finished picture is then moved out to its owner. Later ellipses cover earlier ones, so
 * the drawing order decides what lies in front.
 */
#include "forms/hamster_pictures.h"

namespace forms {
namespace {

// The values are stored in the pixels as indexes into kPalette, so their order must match its
// first seven entries.
enum Colour : std::uint8_t { kGround = 0, kOutline, kFur, kBelly, kPink, kEye, kShine };

constexpr std::array<std::uint32_t, 16> kPalette = {
    0xC0C0C0, 0x402010, 0xD08838, 0xF8F0E0, 0xF09898, 0x101010, 0xFFFFFF, 0x808080,
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xFFFF00};

class Canvas {
 public:
  // Coordinates and sizes given to the canvas are multiplied by scale.
  Canvas(int width, int height, int scale) : scale_(scale) {
    picture_.Width = width * scale;
    picture_.Height = height * scale;
    picture_.Palette = kPalette;
    picture_.Pixels.assign(static_cast<size_t>(picture_.Width * picture_.Height), kGround);
  }

  // A filled ellipse around (cx, cy) with radii rx, ry, outlined when asked.
  void Ellipse(int cx, int cy, int rx, int ry, Colour fill, bool outline = true) {
    // Scaling happens here and in the constructor only; from here on, and in Put, coordinates are
    // real pixels.
    cx *= scale_, cy *= scale_, rx *= scale_, ry *= scale_;
    for (int y = cy - ry - 1; y <= cy + ry + 1; ++y) {
      for (int x = cx - rx - 1; x <= cx + rx + 1; ++x) {
        double dx = (x - cx) / static_cast<double>(rx), dy = (y - cy) / static_cast<double>(ry);
        // d is 1 on the rim, and the outline takes what lies beyond 0.80. For a radius of 40 that
        // is the pixels 36 to 40 out from the centre, since 36 gives 0.81 and 35 about 0.77. It
        // grows with the scale.
        double d = dx * dx + dy * dy;
        if (d <= 1.0) Put(x, y, outline && d > 0.80 ? kOutline : fill);
      }
    }
  }

  // Moves the pixels out, so the canvas is not to be drawn on afterwards.
  std::shared_ptr<const platform::TPicture> Take() { return std::make_shared<platform::TPicture>(std::move(picture_)); }

 private:
  void Put(int x, int y, Colour colour) {
    // Without the check on x, a point past the right edge would land at the start of the next row.
    if (x < 0 || y < 0 || x >= picture_.Width || y >= picture_.Height) return;
    picture_.Pixels[static_cast<size_t>(y * picture_.Width + x)] = colour;
  }
  int scale_;
  platform::TPicture picture_;
};

// One pose: how far the body bobs and where the front and hind paws are.
struct Pose {
  int width, height, bob, front_paw, hind_paw, ear_tilt;
};

std::shared_ptr<const platform::TPicture> Draw(const Pose& pose, int scale) {
  Canvas canvas(pose.width, pose.height, scale);
  // The first pose, 117 by 131, gives cx 58, ground 117 and body_y 79. A negative bob lifts the
  // body and head, while the paws stay on the ground.
  int cx = pose.width / 2, ground = pose.height - 14, body_y = ground - 38 + pose.bob;
  canvas.Ellipse(cx - 30 + pose.hind_paw, ground - 4, 9, 5, kPink);   // hind paw
  canvas.Ellipse(cx + 22 + pose.front_paw, ground - 4, 8, 5, kPink);  // front paw
  canvas.Ellipse(cx - 42, body_y + 6, 6, 4, kPink);                   // tail
  canvas.Ellipse(cx - 6, body_y, 40, 30, kFur);                       // body
  canvas.Ellipse(cx - 2, body_y + 12, 24, 14, kBelly, false);         // belly
  canvas.Ellipse(cx + 22, body_y - 22, 24, 21, kFur);                 // head
  canvas.Ellipse(cx + 10 - pose.ear_tilt, body_y - 42, 8, 9, kPink);  // ears
  canvas.Ellipse(cx + 32 + pose.ear_tilt, body_y - 41, 8, 9, kPink);
  canvas.Ellipse(cx + 28, body_y - 16, 13, 9, kBelly, false);         // muzzle
  canvas.Ellipse(cx + 29, body_y - 26, 4, 5, kEye, false);            // eye
  canvas.Ellipse(cx + 30, body_y - 28, 1, 1, kShine, false);
  canvas.Ellipse(cx + 40, body_y - 18, 3, 2, kPink, false);           // nose
  return canvas.Take();
}

// One row for each frame, in playing order; the count must equal the size of the array
// HamsterPictures returns.
constexpr std::array<Pose, 5> kPoses = {{
    {117, 131, 0, 0, 0, 0},
    {110, 141, -4, 8, -8, 2},
    {110, 141, -6, 12, -12, 3},
    {111, 139, -3, 4, 6, 1},
    {111, 139, 0, -6, 10, 0},
}};

}  // namespace

std::array<std::shared_ptr<const platform::TPicture>, 5> HamsterPictures() {
  std::array<std::shared_ptr<const platform::TPicture>, 5> pictures;
  for (size_t i = 0; i < kPoses.size(); ++i) pictures[i] = Draw(kPoses[i], 1);
  return pictures;
}

std::shared_ptr<const platform::TPicture> ProgramIconPicture() { return Draw(kPoses[0], 8); }

}  // namespace forms
