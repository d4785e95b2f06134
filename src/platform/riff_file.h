#pragma once
// Buffered reading of RIFF files (wave files): descending into chunks, ascending out of them and
// reading their data. Every chunk must lie inside its parent and inside the file, so that sizes
// read from a file never lead a reader past what the file holds.

#include <cstdint>
#include <cstdio>
#include <filesystem>

constexpr uint32_t riff_id(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;         // bytes of data (for "RIFF" and "LIST" including the form type)
  uint32_t form_type = 0;    // "RIFF" and "LIST" chunks only
  uint64_t data_offset = 0;  // where the data starts (behind the form type for RIFF and LIST)
  uint64_t end() const;      // first byte behind the data
};

class RiffFile {
 public:
  RiffFile() = default;
  ~RiffFile() { close(); }
  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;

  bool open(const std::filesystem::path& path);
  void close();
  bool is_open() const { return file_ != nullptr; }
  uint64_t size() const { return size_; }
  uint64_t position() const { return position_; }

  // Reads the chunk header at the current position (find_id 0) or searches the following
  // chunks inside parent (or the file) for find_id; on success the position is the chunk's data.
  // False when no such chunk exists or a chunk's size runs past its parent or the file. With
  // may_be_cut, a file cut short is read as far as it goes: the parent and the chunk found may
  // announce more than the file holds (reads then return fewer bytes); chunks skipped on the
  // way must still lie inside the file.
  bool descend(RiffChunk& out, const RiffChunk* parent, uint32_t find_id, bool may_be_cut = false);
  // Moves behind a chunk (and its pad byte).
  bool ascend(const RiffChunk& chunk);
  bool seek(uint64_t offset);
  // Reads up to size bytes; returns how many were read.
  uint32_t read(void* out, uint32_t size);

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};
