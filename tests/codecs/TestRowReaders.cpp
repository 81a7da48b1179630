// The row readers that let kerfa-cut cut a JPEG or BMP file without holding
// the whole picture: every file of the test data they serve must give the
// whole-picture decoder's rows byte for byte, whatever the rows asked per
// call, and a file they serve must never be one that decoder refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/Bmp.h"
#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "common/ByteStream.h"
#include "common/CodecFailure.h"
#include "common/Exceptions.h"
#include "support/TestData.h"

namespace kerfa::test {
namespace {

// Reads every row of a Width x Height picture through Read, asking for 1,
// 2, 3, ... rows per call, and compares them with Whole's rows.
template <typename F>
::testing::AssertionResult RowsMatch(const Bitmap& Whole, F Read) {
  const size_t RowBytes = size_t(Whole.Width()) * 3;
  std::vector<uint8_t> Rows(RowBytes * 64);
  int32_t Y = 0;
  for (int32_t Count = 1; Y < Whole.Height(); ++Count) {
    Count = std::min({Count, Whole.Height() - Y, 64});
    std::vector<uint8_t*> Pointers;
    for (int32_t I = 0; I < Count; ++I)
      Pointers.push_back(Rows.data() + RowBytes * size_t(I));
    Read(Pointers.data(), Count);
    for (int32_t I = 0; I < Count; ++I)
      if (!std::equal(Pointers[I], Pointers[I] + RowBytes,
                      Whole.ScanLine(Y + I)))
        return ::testing::AssertionFailure() << "row " << Y + I << " differs";
    Y += Count;
  }
  return ::testing::AssertionSuccess();
}

std::optional<Bitmap> WholeBmp(const std::string& File) {
  try {
    Bitmap Picture = DecodeBmp(ReadFileBytes(File));
    Picture.SetPixelFormat(PixelFormat::pf24bit);
    return Picture;
  } catch (const EInvalidGraphic&) {
    return std::nullopt;
  }
}

std::optional<Bitmap> WholeJpeg(const std::vector<uint8_t>& Data) {
  try {
    return DecodeJpeg(Data).Picture;
  } catch (const EInvalidGraphic&) {
    return std::nullopt;
  }
}

// LoadBmp on the file's bytes, as LoadBmpFile reads the files this reader
// does not serve.
TEST(RowReaders, BmpFilesServedGiveLoadBmpsRows) {
  KERFA_REQUIRE_TESTDATA();
  int Served = 0;
  for (const ManifestRow& Row : ManifestRows("bmp")) {
    SCOPED_TRACE(Row.Path);
    const std::string File = TestDataPath(Row.Path);
    const std::optional<Bitmap> Whole = WholeBmp(File);
    FileReader Opened(File);
    std::unique_ptr<TBmpRowReader> Reader;
    try {
      Reader = TBmpRowReader::Open(Opened);
    } catch (const EInvalidGraphic&) {
      EXPECT_FALSE(Whole) << "refused, yet DecodeBmp reads it";
      continue;
    }
    if (!Reader) continue;
    ++Served;
    ASSERT_TRUE(Whole) << "served, yet DecodeBmp refuses it";
    // The dispatch reads such files row by row too.
    EXPECT_TRUE(LoadPictureFile(File) == *Whole);
    ASSERT_EQ(Reader->Width(), Whole->Width());
    ASSERT_EQ(Reader->Height(), Whole->Height());
    EXPECT_TRUE(RowsMatch(*Whole, [&](uint8_t* const* Rows, int32_t Count) {
      Reader->ReadRows(Rows, Count);
    }));
  }
  // Top-down, paletted, 16- and 32-bit and bit-field files are all served.
  EXPECT_GE(Served, 20);
}

TEST(RowReaders, BmpCutShortIsRefusedBeforeAnyRow) {
  TempDir Dir;
  Bitmap Picture(7, 5);
  Picture.SetPixel(3, 2, RGB(10, 20, 30));
  std::vector<uint8_t> Data = EncodeBmp(Picture);
  Data.pop_back();
  const std::string File = Dir.File("short.bmp");
  WriteFileBytes(File, Data);
  EXPECT_THROW(DecodeBmp(ReadFileBytes(File)), ECodecFailure);
  FileReader Opened(File);
  EXPECT_THROW(TBmpRowReader::Open(Opened), ECodecFailure);
}

TEST(RowReaders, SettledJpegFilesGiveDecodeJpegsRows) {
  KERFA_REQUIRE_TESTDATA();
  int Settled = 0;
  for (const ManifestRow& Row : ManifestRows("jpeg")) {
    SCOPED_TRACE(Row.Path);
    const std::vector<uint8_t> Data = ReadFileBytes(TestDataPath(Row.Path));
    const std::optional<Bitmap> Whole = WholeJpeg(Data);
    std::unique_ptr<TJpegRowReader> Reader;
    try {
      Reader = std::make_unique<TJpegRowReader>(Data);
    } catch (const EInvalidGraphic&) {
      EXPECT_FALSE(Whole) << "refused, yet DecodeJpeg reads it";
      continue;
    }
    if (!Reader->Settled()) continue;
    ++Settled;
    ASSERT_TRUE(Whole) << "settled, yet DecodeJpeg refuses it";
    EXPECT_TRUE(RowsMatch(*Whole, [&](uint8_t* const* Rows, int32_t Count) {
      Reader->ReadRows(Rows, Count);
    }));
  }
  // Baseline, progressive, restart markers, greyscale, YCCK, a truncated
  // file.
  EXPECT_GE(Settled, 8);
}

// A file whose one scan is followed by a marker that decoding only meets
// when it finishes: the reader must not call it settled, since that marker
// fails the whole file. With the end-of-image marker or nothing after the
// scan it is settled.
TEST(RowReaders, JpegWithAMarkerPastItsScanIsNotSettled) {
  Bitmap Picture(24, 16);
  for (int32_t Y = 0; Y < 16; ++Y)
    for (int32_t X = 0; X < 24; ++X)
      Picture.SetPixel(X, Y, RGB(X * 10, Y * 15, (X ^ Y) * 8));
  std::vector<uint8_t> Data = EncodeJpeg(Picture, 72, 72, 90);
  ASSERT_EQ(Data.back(), 0xD9);
  Data.resize(Data.size() - 2);  // no end-of-image marker

  EXPECT_TRUE(TJpegRowReader(Data).Settled());

  std::vector<uint8_t> Ended = Data;
  Ended.insert(Ended.end(), {0xFF, 0xFF, 0xD9, 0x12, 0xFF, 0xC0});
  EXPECT_TRUE(TJpegRowReader(Ended).Settled());

  // A second frame header after the scan.
  std::vector<uint8_t> Twice = Data;
  Twice.insert(Twice.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00,
                             0x18, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
  EXPECT_FALSE(WholeJpeg(Twice));
  EXPECT_FALSE(TJpegRowReader(Twice).Settled());
}

}  // namespace
}  // namespace kerfa::test
