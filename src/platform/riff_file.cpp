/*
 * Walks the chunks of a RIFF file one header at a time. descend reads the header at the current
 * position and, when it is not the wanted one, uses ascend to step to the next sibling. Offsets
 * and limits are computed from position_, so seek and read keep it in step with the stdio
 * position.
 */
#include "platform/riff_file.h"

#include <system_error>

uint64_t RiffChunk::end() const {
  // size counts the form type but data_offset lies behind it. A RIFF chunk at offset 0 with size
  // 36 has data_offset 12 and ends at 12 - 4 + 36 = 44.
  uint64_t header = (id == riff_id("RIFF") || id == riff_id("LIST")) ? 4 : 0;
  return data_offset - header + size;
}

bool RiffFile::open(const std::filesystem::path& path) {
  close();
  std::error_code ec;
  uintmax_t n = std::filesystem::file_size(path, ec);
  if (ec) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  size_ = n;
  position_ = 0;
  return true;
}

void RiffFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  position_ = 0;
}

bool RiffFile::seek(uint64_t offset) {
  if (!file_ || offset > size_) return false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  position_ = offset;
  return true;
}

uint32_t RiffFile::read(void* out, uint32_t size) {
  if (!file_ || size == 0) return 0;
  size_t n = std::fread(out, 1, size, file_);
  position_ += n;
  return static_cast<uint32_t>(n);
}

static uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool RiffFile::descend(RiffChunk& out, const RiffChunk* parent, uint32_t find_id, bool may_be_cut) {
  if (!file_) return false;
  uint64_t limit = parent ? parent->end() : size_;
  if (limit > size_) {
    if (!may_be_cut) return false;
    limit = size_;
  }
  for (;;) {
    uint64_t start = position_;
    if (start + 8 > limit) return false;
    uint8_t header[8];
    if (read(header, 8) != 8) return false;
    RiffChunk chunk;
    chunk.id = le32(header);
    chunk.size = le32(header + 4);
    chunk.data_offset = start + 8;
    bool found = find_id == 0 || chunk.id == find_id;
    // Tested before the form type moves data_offset on, so size is still measured from start + 8.
    if (chunk.data_offset + chunk.size > limit && !(found && may_be_cut)) return false;
    bool has_form = chunk.id == riff_id("RIFF") || chunk.id == riff_id("LIST");
    if (has_form) {
      uint8_t form[4];
      if (chunk.size < 4 || read(form, 4) != 4) return false;
      chunk.form_type = le32(form);
      chunk.data_offset += 4;
    }
    if (found) {
      out = chunk;
      return true;
    }
    if (!ascend(chunk)) return false;
  }
}

bool RiffFile::ascend(const RiffChunk& chunk) {
  uint64_t next = chunk.end();
  // Chunks start on even offsets: data of 5 bytes is followed by one pad byte that size leaves
  // out.
  if (chunk.size & 1) ++next;
  if (next > size_) next = size_;  // a missing pad byte at the very end is harmless
  return seek(next);
}
