#include "view/input_source.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/test_kit.h"

namespace {

// One gzip member of `text`.
std::string gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One zstd frame of `text`, with a checksum as the zstd program writes it.
std::string zstd(const std::string& text) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const size_t size =
      ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  EXPECT_FALSE(ZSTD_isError(size));
  out.resize(size);
  ZSTD_freeCCtx(context);
  return out;
}

// A zstd skippable frame of `size` bytes, its magic the given one.
std::string skippable(uint32_t magic, uint32_t size) {
  std::string frame;
  for (uint32_t v : {magic, size}) {
    for (int b = 0; b < 4; ++b)
      frame += static_cast<char>((v >> (8 * b)) & 0xFF);
  }
  return frame + std::string(size, 'x');
}

// Everything the source of `bytes` gives, and its error at the end.
struct Read {
  std::string text;
  std::string error;
};

// A regular file's small compressed stream is read in the caller's thread,
// others in a thread of their own.
Read read_all(const std::string& bytes, bool regular_file = false) {
  const DocumentStream in(bytes, regular_file);
  std::unique_ptr<ByteSource> source = open_byte_source(in.get());
  Read result;
  char block[4096];
  for (size_t n; (n = source->read(block, sizeof block)) > 0;) {
    result.text.append(block, n);
  }
  result.error = source->error();
  return result;
}

// Text of many lines, so that it spans several of the prefetcher's blocks
// when it is large.
std::string document_text(size_t lines) {
  std::string text = "{\"nodes\": {";
  for (size_t i = 0; i < lines; ++i) {
    text += "\"on" + std::to_string(i) + "\": " + std::to_string(i * 7) + ",\n";
  }
  return text + "\"end\": 0}}";
}

TEST(OpenByteSource, ReadsEveryKindOfStream) {
  const std::string a = document_text(10);
  const std::string b = document_text(200000);  // about 3 MB
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } rows[] = {
      {"plain", a, a},
      {"empty", "", ""},
      {"gzip", gzip(a), a},
      {"gzip, large", gzip(b), b},
      {"gzip, two members", gzip(a) + gzip(b), a + b},
      {"zstd", zstd(a), a},
      {"zstd, large", zstd(b), b},
      {"zstd, two frames", zstd(a) + zstd(b), a + b},
      {"zstd, a skippable frame between two",
       zstd(a) + skippable(0x184D2A50, 10) + zstd(a), a + a},
      {"zstd, a skippable frame first", skippable(0x184D2A50, 12) + zstd(a), a},
      {"zstd, the last skippable magic first",
       skippable(0x184D2A5F, 0) + zstd(a) + zstd(b), a + b},
      {"zstd, a skippable frame at the end", zstd(a) + skippable(0x184D2A5F, 0),
       a},
  };
  for (const auto& row : rows) {
    for (const bool regular_file : {false, true}) {
      const Read got = read_all(row.bytes, regular_file);
      EXPECT_EQ(got.error, "") << row.name << ", " << regular_file;
      EXPECT_TRUE(got.text == row.text)
          << row.name << ", " << regular_file << ": " << got.text.size();
    }
  }
}

TEST(OpenByteSource, CorruptAndCutStreamsSayWhy) {
  const std::string a = document_text(1000);
  std::string corrupt_gzip = gzip(a);
  corrupt_gzip[corrupt_gzip.size() / 2] ^= 0x55;
  corrupt_gzip[corrupt_gzip.size() / 2 + 1] ^= 0x55;
  std::string corrupt_zstd = zstd(a);
  corrupt_zstd[corrupt_zstd.size() / 2] ^= 0x55;
  corrupt_zstd[corrupt_zstd.size() / 2 + 1] ^= 0x55;
  const std::string cut_gzip = gzip(a).substr(0, 100);
  const std::string cut_zstd = zstd(a).substr(0, 100);
  const struct {
    const char* name;
    std::string bytes;
    const char* error_start;
  } rows[] = {
      {"corrupt gzip", corrupt_gzip, "not a valid gzip stream: "},
      {"cut gzip", cut_gzip, "the gzip stream is cut short"},
      {"gzip, then other bytes", gzip(a) + "xyz", "not a valid gzip stream: "},
      {"corrupt zstd", corrupt_zstd, "not a valid zstd stream: "},
      {"cut zstd", cut_zstd, "the zstd stream is cut short"},
      {"zstd, then other bytes", zstd(a) + "x", "not a valid zstd stream: "},
  };
  // Each in a regular file too, where the thread that reads it keeps its
  // zstd stream for the next document: that one reads whole all the same.
  for (const auto& row : rows) {
    for (const bool regular_file : {false, true}) {
      const Read got = read_all(row.bytes, regular_file);
      EXPECT_EQ(got.error.rfind(row.error_start, 0), 0u)
          << row.name << ", " << regular_file << ": " << got.error;
      const Read next = read_all(zstd(a), true);
      EXPECT_EQ(next.error, "") << row.name;
      EXPECT_TRUE(next.text == a) << row.name;
    }
  }
}

// A source of endless bytes that throws after `blocks` reads, or never.
class FakeSource : public ByteSource {
 public:
  explicit FakeSource(int throw_after) : left_(throw_after) {}
  size_t read(char* data, size_t size) override {
    if (left_-- == 0) throw std::bad_alloc();
    std::fill(data, data + size, 'a');
    return size;
  }

 private:
  int left_;
};

// The digest is CRC-32 (its check value), over every byte a source takes.
TEST(StreamDigest, CountsAndChecksumsEveryByte) {
  StreamDigest digest;
  add_to_digest("1234", 4, &digest);
  add_to_digest("56789", 5, &digest);
  EXPECT_EQ(digest.bytes, 9u);
  EXPECT_EQ(digest.checksum, 0xCBF43926u);
  const std::string text = document_text(100000);
  for (const std::string& bytes : {text, gzip(text), zstd(text)}) {
    const DocumentStream in(bytes);
    StreamDigest read;
    {
      std::unique_ptr<ByteSource> source = open_byte_source(in.get(), &read);
      char block[100];
      source->read(block, sizeof block);  // a reader that stops early
    }
    std::string err;
    ASSERT_TRUE(digest_rest(in.get(), &read, &err)) << err;
    StreamDigest whole;
    add_to_digest(bytes.data(), bytes.size(), &whole);
    EXPECT_TRUE(read == whole) << read.bytes << " of " << bytes.size();
  }
}

TEST(PrefetchSource, StopsEarlyAndPassesOnExceptions) {
  // Dropped after one read of an endless stream: the thread stops.
  {
    std::unique_ptr<ByteSource> source =
        make_prefetch_source(std::make_unique<FakeSource>(-1));
    char block[16];
    EXPECT_EQ(source->read(block, sizeof block), sizeof block);
  }
  // An exception in the thread comes out of read() once the blocks before
  // it are read.
  std::unique_ptr<ByteSource> source =
      make_prefetch_source(std::make_unique<FakeSource>(3));
  std::vector<char> block(size_t{1} << 20);
  size_t total = 0;
  EXPECT_THROW(
      for (size_t n;
           (n = source->read(block.data(), block.size())) > 0;) { total += n; },
      std::bad_alloc);
  EXPECT_EQ(total, size_t{3} << 20);
}

}  // namespace
