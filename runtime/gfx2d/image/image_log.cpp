// Where the decoders' notes for the error log go (see image_decode.h). Kept
// apart from file reading so the decoders stand alone in the fuzz targets.
#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {
ImageLogSink g_log_sink = nullptr;
}

void SetImageLogSink(ImageLogSink sink) { g_log_sink = sink; }

void ImageLog(const char* text) {
  if (g_log_sink) g_log_sink(text);
}

}  // namespace qbx
