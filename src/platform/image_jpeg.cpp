/*
 * Reads and writes JPEG through libjpeg, converting between its RGB rows and ARGB pixels. The
 * public functions own the libjpeg structures and the error record, while run_decode and
 * run_encode make the calls that can fail. An error jumps back into the run function, which
 * returns false, and its caller then destroys the libjpeg state and logs the message. The
 * structures live outside the frame that is jumped to, so they can be cleaned up on success and
 * failure alike.
 */
#include "platform/image.h"

#include "platform/platform_log.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// base must stay the first member, because the callbacks get a pointer to it and cast that to the
// whole struct.
struct JpegError {
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool premature_end;
};

// libjpeg requires that this handler does not return. The text is formatted first, while the error
// details are at hand, and then control goes to the setjmp of the active run function.
void on_error(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings have a negative level. Other warnings and trace messages are dropped here, so libjpeg
// does not print them.
void on_message(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // A truncated file only warns and is filled with grey; we treat it as broken.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) err->premature_end = true;
}

// libjpeg reports errors by longjmp, so this frame holds nothing with a destructor; the
// picture's storage is made by a call that has returned before libjpeg runs again.
bool run_decode(const uint8_t* data, size_t size, JpegError& err, jpeg_decompress_struct& info,
                Image& out, const char* name) {
  // Must come before the create call, which can itself report an error and needs a valid place to
  // jump to.
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    std::snprintf(err.message, sizeof err.message, "CMYK pictures are not supported");
    return false;
  }
  info.out_color_space = JCS_RGB;
  int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
  if (!check_image_size(w, h, name)) {
    // check_image_size has logged the reason, and an empty message keeps decode_jpeg from logging
    // a second one.
    err.message[0] = '\0';
    return false;
  }
  jpeg_start_decompress(&info);
  // The loop below writes w pixels per row from three bytes each, so any other output shape would
  // overrun.
  if (info.output_components != 3 || static_cast<int>(info.output_width) != w ||
      static_cast<int>(info.output_height) != h) {
    std::snprintf(err.message, sizeof err.message, "unexpected output layout");
    return false;
  }
  out.allocate(w, h);
  uint32_t* pixels = out.planes[0].data();
  // The row belongs to libjpeg's image pool and goes with the structure, so an error jump does not
  // leak it.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(w * 3), 1);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    if (jpeg_read_scanlines(&info, row, 1) != 1) break;
    const uint8_t* s = row[0];
    for (int x = 0; x < w; ++x, s += 3)
      pixels[y * w + x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  }
  if (err.premature_end) {
    std::snprintf(err.message, sizeof err.message, "file is truncated");
    return false;
  }
  jpeg_finish_decompress(&info);
  // Tested again because finishing reads on to the end marker and can meet the end of the data
  // there.
  if (err.premature_end) {
    std::snprintf(err.message, sizeof err.message, "file is truncated");
    return false;
  }
  return true;
}

// Kept by encode_jpeg, outside the frame with the setjmp. The buffer is allocated by libjpeg and
// released with free.
struct JpegOut {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool run_encode(const uint32_t* argb, int width, int height, int quality, JpegError& err,
                jpeg_compress_struct& info, JpegOut& dest) {
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &dest.buffer, &dest.size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set above, and they include a quality, so
  // the caller's is set after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(width * 3), 1);
  while (info.next_scanline < info.image_height) {
    const uint32_t* src = argb + static_cast<size_t>(info.next_scanline) * width;
    uint8_t* d = row[0];
    for (int x = 0; x < width; ++x) {
      *d++ = static_cast<uint8_t>(src[x] >> 16);
      *d++ = static_cast<uint8_t>(src[x] >> 8);
      *d++ = static_cast<uint8_t>(src[x]);
    }
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

bool decode_jpeg(const uint8_t* data, size_t size, const char* name, Image& out) {
  out = Image{};
  jpeg_decompress_struct info;
  // Zeroed so that destroying the structure does no harm even when creating it failed early.
  std::memset(&info, 0, sizeof info);
  JpegError err;
  std::memset(&err, 0, sizeof err);
  // The error table must be in place before the create call, which already reports through it.
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  err.base.emit_message = on_message;
  bool ok = run_decode(data, size, err, info, out, name);
  jpeg_destroy_decompress(&info);
  if (!ok) {
    if (err.message[0]) platform_log("Cannot read image %s: %s", name, err.message);
    // Rows decoded before the failure are discarded, so the caller gets an empty picture.
    out = Image{};
  }
  return ok;
}

bool encode_jpeg(const uint32_t* argb, int width, int height, int quality,
                 std::vector<uint8_t>& out) {
  out.clear();
  if (!argb || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    platform_log("Cannot write a JPEG of %d x %d", width, height);
    return false;
  }
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof info);
  JpegError err;
  std::memset(&err, 0, sizeof err);
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  JpegOut dest;
  bool ok = run_encode(argb, width, height, quality, err, info, dest);
  jpeg_destroy_compress(&info);
  // The bytes are copied out before the buffer is freed.
  if (ok && dest.buffer) out.assign(dest.buffer, dest.buffer + dest.size);
  std::free(dest.buffer);
  if (!ok) platform_log("Cannot write a JPEG: %s", err.message);
  return ok && !out.empty();
}
