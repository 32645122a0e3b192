/*
 * Turns a view of bottom-up pixels into PNG bytes in memory, and optionally writes them to disk.
 * Encode builds a table of row pointers in reverse order and hands it to EncodeRows, which drives
 * libpng; libpng passes its output back through AppendBytes into one string. WriteFile encodes
 * completely before it touches the path, so a failed encode leaves an existing file as it was.
 */
#include "platform/engine/render/PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/engine/base/AtomicFile.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/IOException.h"

namespace engine {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the output string that EncodeRows registered with png_set_write_fn.
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but a null callback would select libpng's default flush, which
// treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// libpng reports failures by longjmp; everything with a destructor lives outside this function.
bool EncodeRows(std::string& out, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // setjmp returns 0 at first and nonzero when libpng jumps back after an error. png and info are
  // set before it and not changed after it, so the cleanup can rely on their values.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fast compression: screenshots are written often and read by people and tests, not shipped.
  png_set_compression_level(png, 1);
  // png_write_png takes the rows from info, so they have to be attached before it runs.
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string PngEncoder::Encode(const PixelView& view) {
  if (view.empty()) throw ArgumentException("PNG encode: the texture has no pixels");
  // Only pointers are stored, so the pixels of view must stay in place until the encode ends.
  std::vector<png_bytep> rows(static_cast<size_t>(view.height));
  static_assert(sizeof(Color32) == 4, "Color32 is four bytes r, g, b, a");
  for (int y = 0; y < view.height; ++y) {
    // The file starts with the top row, which is the texture's last.
    const Color32* row = view.pixels + static_cast<size_t>(view.height - 1 - y) * static_cast<size_t>(view.width);
    // With height 3, y = 0 points at texture row 2 and y = 2 at row 0. The cast only satisfies
    // libpng's non-const row type; writing reads the rows.
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(reinterpret_cast<const unsigned char*>(row));
  }
  std::string out;
  // A starting guess of a quarter of the raw size plus some room: 100 x 50 reserves 6024 bytes
  // against 20000 raw. The string grows if the output is larger.
  out.reserve(static_cast<size_t>(view.width) * static_cast<size_t>(view.height) + 1024);
  if (!EncodeRows(out, rows.data(), view.width, view.height)) throw EngineException("PNG encode failed");
  return out;
}

void PngEncoder::WriteFile(const std::string& path, const PixelView& view) {
  const std::string bytes = Encode(view);
  const std::string error = internal::WriteFileAtomically(path, bytes);
  if (!error.empty()) throw IOException("cannot write PNG '" + path + "': " + error);
}

}  // namespace engine
