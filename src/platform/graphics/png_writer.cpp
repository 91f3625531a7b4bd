// PNG files of image surfaces, encoded here rather than through Cairo or
// libpng: Cairo compresses at zlib's default level with every filter tried,
// and zlib's stream compressor, even at its fastest level, costs about a
// quarter of a whole render. Rows get the "sub" filter and the stream is
// deflated in one piece by libdeflate at its fastest level, several times
// quicker than zlib for files about the same size.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/graphics/cairo_support.hpp"

namespace brisel::gfx {

namespace {

constexpr int compressionLevel = 1;

// Straight-alpha value of a premultiplied channel `c` under alpha `a`,
// rounded as Cairo rounds it, so files match what Cairo would have written.
struct Unpremultiply {
  std::array<std::uint8_t, 256 * 256> table{};
  Unpremultiply() {
    for (int a = 1; a < 256; ++a)
      for (int c = 0; c <= a; ++c) table[a * 256 + c] = static_cast<std::uint8_t>((c * 255 + a / 2) / a);
  }
  std::uint8_t operator()(std::uint32_t c, std::uint32_t a) const { return table[a * 256 + (c > a ? a : c)]; }
};

struct Rows {
  unsigned char* data;
  int width, height, stride;
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  }
};

bool isOpaque(const Rows& rows) {
  for (int y = 0; y < rows.height; ++y) {
    const std::uint32_t* row = rows.row(y);
    for (int x = 0; x < rows.width; ++x)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}

// One row of native-endian premultiplied ARGB words as filter type 1 ("sub")
// followed by R, G, B, A bytes in straight alpha, each less the same channel
// of the pixel before. A channel above its alpha (which some blend modes
// leave at antialiased edges) counts as full.
void filterRow(const std::uint32_t* in, int width, std::uint8_t* out) {
  static const Unpremultiply unpremultiply;
  *out++ = 1;
  std::uint8_t last[4] = {0, 0, 0, 0};
  for (int x = 0; x < width; ++x, out += 4) {
    const std::uint32_t p = in[x], a = p >> 24;
    std::uint8_t c[4];
    if (a == 255) {
      c[0] = static_cast<std::uint8_t>(p >> 16), c[1] = static_cast<std::uint8_t>(p >> 8);
      c[2] = static_cast<std::uint8_t>(p), c[3] = 255;
    } else if (a == 0) {
      c[0] = c[1] = c[2] = c[3] = 0;
    } else {
      c[0] = unpremultiply((p >> 16) & 0xff, a), c[1] = unpremultiply((p >> 8) & 0xff, a);
      c[2] = unpremultiply(p & 0xff, a), c[3] = static_cast<std::uint8_t>(a);
    }
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(c[i] - last[i]), last[i] = c[i];
  }
}

// The same for an opaque row, as R, G, B bytes.
void filterOpaqueRow(const std::uint32_t* in, int width, std::uint8_t* out) {
  *out++ = 1;
  std::uint32_t last = 0;
  for (int x = 0; x < width; ++x, out += 3) {
    const std::uint32_t p = in[x];
    out[0] = static_cast<std::uint8_t>((p >> 16) - (last >> 16));
    out[1] = static_cast<std::uint8_t>((p >> 8) - (last >> 8));
    out[2] = static_cast<std::uint8_t>(p - last);
    last = p;
  }
}

struct Freer {
  void operator()(void* block) const { std::free(block); }
};
using Buffer = std::unique_ptr<std::uint8_t, Freer>;

Buffer allocate(std::size_t bytes) {
  // Untouched pages of a large block cost nothing: the compressed stream
  // reaches only as far into its worst-case room as it needs.
  Buffer buffer(static_cast<std::uint8_t*>(std::malloc(bytes)));
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A compressor for one file. Made afresh each time rather than kept: its
// tables would stay resident between files, at the moment of the process's
// peak too, for the few page faults a new one costs.
std::unique_ptr<libdeflate_compressor, CompressorFree> compressor() {
  std::unique_ptr<libdeflate_compressor, CompressorFree> made(libdeflate_alloc_compressor(compressionLevel));
  if (!made) throw std::bad_alloc();
  return made;
}

void put32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24), at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8), at[3] = static_cast<std::uint8_t>(value);
}

// A chunk of `type` around `length` bytes of data that lie in `at` after
// eight bytes of room for its length and type, with four more after them for
// its checksum. Written out whole; false on any error.
bool writeChunk(std::FILE* file, const char* type, std::uint8_t* at, std::size_t length) {
  put32(at, static_cast<std::uint32_t>(length));
  for (int i = 0; i < 4; ++i) at[4 + i] = static_cast<std::uint8_t>(type[i]);
  put32(at + 8 + length, libdeflate_crc32(0, at + 4, length + 4));
  return std::fwrite(at, 1, length + 12, file) == length + 12;
}

// The filtered rows in one block, handed to libdeflate whole. With
// `inPlace` they are written over the pixels themselves, row after row,
// where a row never reaches the rows not yet read; since a filtered RGBA
// row is a byte longer than the pixels', the first few rows are held
// apart for that and go into the stream uncompressed, as stored blocks
// ahead of the compressed rest. The pixels are spent then, but a canvas
// written as it is dropped needs no second picture's worth of memory.
bool encode(std::FILE* file, const Rows& rows, bool opaque, bool inPlace,
            const std::function<unsigned char*(std::size_t)>& room) {
  const std::size_t width = static_cast<std::size_t>(rows.width), height = static_cast<std::size_t>(rows.height);
  const std::size_t rowBytes = 1 + (opaque ? 3 : 4) * width, stride = static_cast<std::size_t>(rows.stride);
  const std::size_t headRows =
      inPlace && rowBytes > stride ? (height * (rowBytes - stride) + rowBytes - 1) / rowBytes : 0;
  auto filter = [&](const std::uint32_t* in, std::uint8_t* out) {
    if (opaque)
      filterOpaqueRow(in, rows.width, out);
    else
      filterRow(in, rows.width, out);
  };
  std::vector<std::uint8_t> head(headRows * rowBytes);
  for (std::size_t y = 0; y < headRows; ++y) filter(rows.row(static_cast<int>(y)), head.data() + y * rowBytes);
  const std::size_t restBytes = (height - headRows) * rowBytes;
  Buffer apart;
  std::uint8_t* rest = rows.data;
  if (!inPlace) {
    apart = allocate(restBytes);
    rest = apart.get();
  }
  std::vector<std::uint32_t> line(inPlace ? width : 0);
  for (std::size_t y = headRows; y < height; ++y) {
    const std::uint32_t* in = rows.row(static_cast<int>(y));
    if (inPlace) in = static_cast<const std::uint32_t*>(std::memcpy(line.data(), in, width * 4));
    filter(in, rest + (y - headRows) * rowBytes);
  }

  // The IDAT chunk: a zlib stream (header, stored blocks for the rows held
  // apart, the compressed rest, the Adler-32 of them all) between eight
  // bytes of room for the chunk's length and type and four for its CRC.
  constexpr std::size_t storedMost = 65535;
  const auto made = compressor();
  libdeflate_compressor* deflater = made.get();
  const std::size_t bound = libdeflate_deflate_compress_bound(deflater, restBytes);
  const std::size_t storedBlocks = (head.size() + storedMost - 1) / storedMost;
  const std::size_t idatRoom = 8 + 2 + head.size() + 5 * storedBlocks + bound + 4 + 4;
  Buffer ownRoom;
  std::uint8_t* idat = room ? room(idatRoom) : nullptr;
  if (!idat) {
    ownRoom = allocate(idatRoom);
    idat = ownRoom.get();
  }
  std::uint8_t* at = idat + 8;
  *at++ = 0x78, *at++ = 0x01;  // deflate with a 32 KiB window, fastest
  for (std::size_t from = 0; from < head.size(); from += storedMost) {
    const std::size_t n = std::min(storedMost, head.size() - from);
    at[0] = 0;  // not the last block, stored
    at[1] = static_cast<std::uint8_t>(n), at[2] = static_cast<std::uint8_t>(n >> 8);
    at[3] = static_cast<std::uint8_t>(~n), at[4] = static_cast<std::uint8_t>(~n >> 8);
    std::memcpy(at + 5, head.data() + from, n);
    at += 5 + n;
  }
  const std::size_t packed = libdeflate_deflate_compress(deflater, rest, restBytes, at, bound);
  if (packed == 0) return false;
  at += packed;
  put32(at, libdeflate_adler32(libdeflate_adler32(1, head.data(), head.size()), rest, restBytes));
  at += 4;
  const std::size_t idatBytes = static_cast<std::size_t>(at - idat) - 8;
  if (idatBytes > 0x7fffffffu) return false;

  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::uint8_t header[12 + 13];
  put32(header + 8, static_cast<std::uint32_t>(rows.width));
  put32(header + 12, static_cast<std::uint32_t>(rows.height));
  header[16] = 8;                            // bits a channel
  header[17] = opaque ? 2 : 6;               // RGB or RGBA
  header[18] = header[19] = header[20] = 0;  // deflate, adaptive filters, not interlaced
  std::uint8_t end[12];
  return std::fwrite(signature, 1, sizeof signature, file) == sizeof signature &&
         writeChunk(file, "IHDR", header, 13) && writeChunk(file, "IDAT", idat, idatBytes) &&
         writeChunk(file, "IEND", end, 0);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string reason(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

// Where the picture goes: a regular file, the one a symbolic link leads to,
// or a name not yet taken. Anything else (a device, a pipe, a folder) is
// refused, since the picture would replace it.
std::string targetOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("cannot write " + path + ": not a regular file");
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) throw std::runtime_error("cannot write " + path + reason(errno));
    std::string target = resolved;
    std::free(resolved);
    return target;
  }
  if (errno != ENOENT) throw std::runtime_error("cannot write " + path + reason(errno));
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0) throw std::runtime_error("cannot write " + path + ": a link to nowhere");
  return path;
}

// A failed write of `path`, after the temporary file `name` is removed.
std::runtime_error discarded(const std::string& path, const std::string& name, int error) {
  ::unlink(name.c_str());
  return std::runtime_error("cannot write " + path + reason(error));
}

}  // namespace

// The picture is written beside its target and renamed over it once it is
// complete and on disk: a failure (a full disk, a crash) leaves whatever was
// there before as it was, and a viewer never sees half a picture.
void writeSurfacePNG(cairo_surface_t* surface, const std::string& path, bool spend,
                     const std::function<unsigned char*(std::size_t)>& room) {
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    throw std::runtime_error("cannot write " + path + ": not a drawable image");
  const Rows rows{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
  const std::string target = targetOf(path);
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string name = dir + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("cannot write " + path + reason(errno));
  struct stat existing {};
  ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
  if (!file) {
    int error = errno;
    ::close(fd);
    throw discarded(path, name, error);
  }
  bool written = false;
  try {
    // Like Cairo, a picture without any transparency is written as plain RGB.
    written = encode(file.get(), rows, isOpaque(rows), spend, room);
  } catch (...) {
    file.reset();
    ::unlink(name.c_str());
    throw;
  }
  // A full disk may only show when the buffered rest is flushed.
  errno = 0;
  if (!written || std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0) {
    int error = errno;
    file.reset();
    throw discarded(path, name, error);
  }
  errno = 0;
  if (std::fclose(file.release()) != 0 || ::rename(name.c_str(), target.c_str()) != 0)
    throw discarded(path, name, errno);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace brisel::gfx
