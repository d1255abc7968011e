// The picture side of the kit: a 640x480 back buffer composed on the CPU,
// images by int handle, draws with the colour key and blend modes, flip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

using Color = uint32_t; // 0x00RRGGBB
constexpr Color rgb(int r, int g, int b) {
    return (Color(r & 255) << 16) | (Color(g & 255) << 8) | Color(b & 255);
}

// ---- images ----------------------------------------------------------------
// Handles are ints > 0; -1 means a failed load. Drawing, sizing or deleting
// -1, 0 or a deleted handle does nothing. Handle numbers are never reused.
int loadImage(const char* sjisPath);
// Cuts a sheet into count frames of w x h, numbered row by row; fills
// handles[0..count-1]. Returns 0, or -1 (every handle -1) on failure.
int loadSheet(const char* sjisPath, int count, int columns, int rows, int w, int h, int* handles);
int makeImage(int w, int h); // off-screen image, black
// Returns 0 and fills w, h; -1 for an invalid handle.
int imageSize(int image, int* w, int* h);
void deleteImage(int image);
void deleteAllImages();
// How many images are loaded or made and not yet deleted.
int liveImageCount();
// A picture file is decoded once and its pixels shared by the images loaded
// from it; without images it is forgotten a few frames later. With keep, it
// stays decoded until every image is deleted at shutdown: for a long run
// that loads the same few pictures for a moment again and again (a fuzz
// run), at the cost of holding every picture it ever loaded.
void keepDecodedPictures(bool keep);
// Decodes these picture files ahead, in this order, on a thread of their own,
// into a compact form kept until shutdown, so that loading one of them later
// costs only a fraction of a millisecond per 100,000 pixels instead of its
// decode. A load of a listed file waits for its decode when under way (or
// decodes it at once when not yet begun): every load sees the same pixels
// as without. A file written again since its decode is decoded anew when
// loaded. Only the first call after start counts.
void decodePicturesAhead(const std::vector<std::string>& sjisPaths);
// Copies the back-buffer rectangle (x1, y1)-(x2, y2) (x2, y2 exclusive)
// into image at its (0, 0).
void captureScreen(int x1, int y1, int x2, int y2, int image);

// ---- drawing into the back buffer --------------------------------------------
// "transparent" = the colour key (pure green) is not drawn; without it the
// image is drawn as it is, green included. The current blend mode applies.
void clearScreen(); // black, ignores blend mode
void drawImage(int x, int y, int image, bool transparent);
void drawImageMirrored(int x, int y, int image, bool transparent);
// Stretched into (x1, y1)-(x2, y2), x2 and y2 exclusive. A rectangle given
// right to left (or bottom to top) shows the image flipped that way.
void drawImageStretched(int x1, int y1, int x2, int y2, int image, bool transparent);
// The part (srcX, srcY, w, h) of image drawn at (x, y); the source rectangle
// is clipped to the image.
void drawImagePart(int x, int y, int srcX, int srcY, int w, int h, int image, bool transparent);
// Scaled by scale and rotated by angle (radians, clockwise on screen) about
// the image's centre, which lands on (cx, cy); mirrored before rotating.
void drawImageRotated(double cx, double cy, double scale, double angle, int image, bool transparent,
                      bool mirrored = false);
void drawBox(int x1, int y1, int x2, int y2, Color color, bool filled); // x2, y2 exclusive

enum class Blend { None, Alpha, Add };
// Alpha: opacity 0..255; Add: amount 0..255, saturating. Affects every
// later draw (images, boxes and text) until changed.
void setBlend(Blend mode, int value);

// Shows the back buffer (in the window, or as the headless shown picture).
// The back buffer keeps its picture.
void flip();

// ---- screenshots -------------------------------------------------------------
// F12 in the window writes the picture last shown as the next free
// "porukane-NNNN.png" in this folder (created when missing) and names the
// file in one line on stderr. Without a folder F12 does nothing.
void setScreenshotFolder(const char* sjisFolder);
// Writes that screenshot now; the native path of the file, empty on failure.
std::string takeScreenshot();

} // namespace kit
