// A picture read ahead on a thread of its own (the window's command-line
// picture): the first read of that file takes the result, which is what
// reading it then would have given (the picture, the rows a file cut short
// lacks, the same failure), with the reader's progress reported on the
// reading thread; any other read decodes the file as before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/ImageHolder.h"
#include "codecs/Jpeg.h"
#include "codecs/ReadAhead.h"
#include "common/ByteStream.h"
#include "common/Exceptions.h"
#include "common/ReadProgress.h"
#include "support/TestData.h"

namespace kerfa {
namespace {

using test::TempDir;

Bitmap Gradient(int32_t Width, int32_t Height) {
  Bitmap Picture(Width, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, RGB(X * 3 % 256, Y % 256, (X + Y) % 256));
  return Picture;
}

// What the holder's read of Name gives: the picture, the first missing
// row, the failure's words, and the last progress the reading thread saw.
struct TRead {
  Bitmap Picture;
  std::optional<int32_t> MissingFromRow;
  std::string Failure;
  std::pair<int64_t, int64_t> LastProgress{-1, -1};
};

TRead ReadThroughHolder(const std::string& Name) {
  TRead Result;
  TReadProgressScope Scope([&](int64_t Done, int64_t Total) {
    Result.LastProgress = {Done, Total};
  });
  TImageHolder Holder;
  try {
    Result.Picture = Holder.ImageIO().ReadImageFile(Name).Picture;
    Result.MissingFromRow = Holder.MissingFromRow();
  } catch (const Exception& E) {
    Result.Failure = E.what();
  }
  return Result;
}

TEST(ReadAhead, TheFirstReadTakesWhatReadingThenWouldGive) {
  TempDir Dir;
  const std::vector<uint8_t> Whole =
      EncodeJpeg(Gradient(96, 640), 72, 72, 90);
  WriteFileBytes(Dir.File("whole.jpg"), Whole);
  WriteFileBytes(Dir.File("short.jpg"),
                 std::vector<uint8_t>(Whole.begin(),
                                      Whole.begin() + Whole.size() / 2));
  WriteFileBytes(Dir.File("text.jpg"), std::vector<uint8_t>{'h', 'i'});
  for (const char* Name : {"whole.jpg", "short.jpg", "text.jpg"}) {
    SCOPED_TRACE(Name);
    const std::string File = Dir.File(Name);
    const TRead Expected = ReadThroughHolder(File);
    StartReadAhead(File, clWhite);
    const TRead Got = ReadThroughHolder(File);
    EXPECT_EQ(Got.Failure, Expected.Failure);
    EXPECT_EQ(Got.MissingFromRow, Expected.MissingFromRow);
    EXPECT_TRUE(Got.Picture == Expected.Picture);
    EXPECT_EQ(Got.LastProgress, Expected.LastProgress);
    // Taken: nothing is left for another read.
    EXPECT_FALSE(TakeReadAhead(File, TImageFormat::ifJpeg, clWhite));
  }
  EXPECT_EQ(ReadThroughHolder(Dir.File("whole.jpg")).LastProgress,
            (std::pair<int64_t, int64_t>{640, 640}));
  EXPECT_TRUE(ReadThroughHolder(Dir.File("short.jpg")).MissingFromRow);
  EXPECT_EQ(ReadThroughHolder(Dir.File("text.jpg")).Failure,
            "unrecognized JPEG");
}

TEST(ReadAhead, OnlyTheSameFileFormatAndBackgroundTakeIt) {
  TempDir Dir;
  const Bitmap Picture = Gradient(40, 30);
  WriteFileBytes(Dir.File("a.jpg"), EncodeJpeg(Picture, 72, 72, 100));
  WriteFileBytes(Dir.File("b.jpg"), EncodeJpeg(Picture, 72, 72, 100));
  StartReadAhead(Dir.File("a.jpg"), clWhite);
  // A second start while one is kept changes nothing.
  StartReadAhead(Dir.File("b.jpg"), clWhite);
  EXPECT_FALSE(TakeReadAhead(Dir.File("b.jpg"), TImageFormat::ifJpeg, clWhite));
  EXPECT_FALSE(TakeReadAhead(Dir.File("a.jpg"), TImageFormat::ifJpeg, RGB(255, 0, 0)));
  EXPECT_FALSE(TakeReadAhead(Dir.File("a.jpg"), TImageFormat::ifBmp, clWhite));
  const std::optional<TDecodedImage> Taken =
      TakeReadAhead(Dir.File("a.jpg"), TImageFormat::ifJpeg, clWhite);
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->Picture.Width(), 40);
  EXPECT_EQ(Taken->Picture.Height(), 30);
  EXPECT_FALSE(TakeReadAhead(Dir.File("a.jpg"), TImageFormat::ifJpeg, clWhite));

  // Dropped unread, it is gone; the next start reads again.
  StartReadAhead(Dir.File("b.jpg"), clWhite);
  DropReadAhead();
  EXPECT_FALSE(TakeReadAhead(Dir.File("b.jpg"), TImageFormat::ifJpeg, clWhite));
  StartReadAhead(Dir.File("b.jpg"), clWhite);
  EXPECT_TRUE(TakeReadAhead(Dir.File("b.jpg"), TImageFormat::ifJpeg, clWhite));
}

// A pipe read ahead would lose its bytes to a read nobody takes, a
// metafile is drawn by the window's host, a missing file is the window's to
// report: none is read ahead.
TEST(ReadAhead, PipesMetafilesAndMissingFilesAreNotReadAhead) {
  TempDir Dir;
  const std::string Pipe = Dir.File("pipe.jpg");
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  WriteFileBytes(Dir.File("drawing.wmf"), std::vector<uint8_t>(64, 0));
  const std::pair<std::string, TImageFormat> Cases[] = {
      {Pipe, TImageFormat::ifJpeg},
      {Dir.File("drawing.wmf"), TImageFormat::ifMetafile},
      {Dir.File("missing.jpg"), TImageFormat::ifJpeg},
  };
  for (const auto& [File, Format] : Cases) {
    StartReadAhead(File, clWhite);
    EXPECT_FALSE(TakeReadAhead(File, Format, clWhite)) << File;
  }
}

}  // namespace
}  // namespace kerfa
