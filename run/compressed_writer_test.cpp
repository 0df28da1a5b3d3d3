/*
 * Writes a generated text through CompressedWriter in pieces of several sizes and compares the
 * resulting files byte for byte, then decompresses one to get the text back. The CRC-32 is checked
 * against the file's bytes, not the text's. A device that refuses writes covers the error message.
 */
#include "run/compressed_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// A document-like text: numbers, blanks, line ends.
std::string sample_text(size_t size) {
  // The fixed seed makes the text the same in each run.
  std::mt19937 random(7);
  std::string text;
  // Whole lines are added, so the text can end a little past `size`.
  while (text.size() < size) {
    text += "                " + std::to_string(random() % 100000) + ",\n";
  }
  return text;
}

// Compresses `text` cut into pieces of `piece` bytes; returns the file.
std::string compress(Compression compression, const std::string& text,
                     size_t piece, uint32_t* crc) {
  std::FILE* file = std::tmpfile();
  CompressedWriter writer(compression, fileno(file), "test");
  std::string err;
  for (size_t at = 0; at < text.size(); at += piece) {
    EXPECT_TRUE(
        writer.write(text.data() + at, std::min(piece, text.size() - at), &err))
        << err;
  }
  EXPECT_TRUE(writer.finish(&err)) << err;
  std::string bytes(writer.bytes(), '\0');
  // pread takes its own offset, so the descriptor's position after the writes does not matter.
  EXPECT_EQ(pread(fileno(file), bytes.data(), bytes.size(), 0),
            static_cast<ssize_t>(bytes.size()));
  std::fclose(file);
  *crc = writer.crc32();
  return bytes;
}

std::string decompress(Compression compression, const std::string& bytes) {
  if (compression == Compression::kNone) return bytes;
  std::string text;
  if (compression == Compression::kZstd) {
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    std::string out(1 << 16, '\0');
    // Any value but 0 enters the loop; zstd returns 0 once the frame is decoded and flushed.
    size_t rc = 1;
    while (rc != 0) {
      ZSTD_outBuffer o{out.data(), out.size(), 0};
      rc = ZSTD_decompressStream(ctx, &o, &in);
      if (ZSTD_isError(rc)) break;
      text.append(out.data(), o.pos);
    }
    ZSTD_freeDCtx(ctx);
    return text;
  }
  z_stream z{};
  // 15 + 16 accepts only a gzip wrapper, matching the writer.
  inflateInit2(&z, 15 + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out(1 << 16, '\0');
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    text.append(out.data(), out.size() - z.avail_out);
  }
  inflateEnd(&z);
  // A stream that is damaged or cut short gives an empty text, which cannot equal the sample.
  return rc == Z_STREAM_END ? text : "";
}

}  // namespace

// However the pipe cuts the document, the file is the same: a sweep's
// files do not depend on timing.
TEST(CompressedWriter, SameBytesHoweverTheInputIsCut) {
  const std::string text = sample_text(1 << 20);
  for (Compression compression :
       {Compression::kZstd, Compression::kGzip, Compression::kNone}) {
    uint32_t crc = 0, other_crc = 0;
    const std::string whole = compress(compression, text, text.size(), &crc);
    EXPECT_EQ(decompress(compression, whole), text);
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(whole.data()),
                         static_cast<uInt>(whole.size())));
    // Single bytes, sizes that do and do not line up with powers of two, and a piece of 1 MiB,
    // about the whole text.
    for (size_t piece : {1u, 4093u, 65536u, 1u << 20}) {
      const std::string cut = compress(compression, text, piece, &other_crc);
      EXPECT_EQ(cut, whole) << static_cast<int>(compression) << " " << piece;
      EXPECT_EQ(other_crc, crc);
    }
  }
}

TEST(CompressedWriter, AFullDiskIsAnErrorNamingTheFile) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // Uncompressed, because the three bytes then reach the descriptor within write(); a compressor
  // could hold them until finish().
  CompressedWriter writer(Compression::kNone, fd, "'out.json'");
  std::string err;
  EXPECT_FALSE(writer.write("abc", 3, &err));
  EXPECT_EQ(err, "cannot write 'out.json': No space left on device");
  ::close(fd);
}
