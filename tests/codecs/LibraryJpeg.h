#pragma once
// JPEG files made by the library itself with the options a test asks for
// (sampling, optimised tables, progression, restarts, arithmetic coding),
// of a picture with noise everywhere.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kerfa {

struct TLibraryJpeg {
  int Width, Height;
  int Components;  // 1 or 3
  int H0, V0;      // the first component's sampling; the others' are 1
  bool Optimize = false;
  bool Progressive = false;
  int RestartRows = 0;
  bool Arithmetic = false;
};

// A picture with noise over halves of very different brightness, so that
// DC values jump where a box may start.
inline std::vector<uint8_t> EncodeWithLibrary(const TLibraryJpeg& O) {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Err{};
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Out = nullptr;
  unsigned long OutSize = 0;
  jpeg_mem_dest(&Info, &Out, &OutSize);
  Info.image_width = JDIMENSION(O.Width);
  Info.image_height = JDIMENSION(O.Height);
  Info.input_components = O.Components;
  Info.in_color_space = O.Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 90, TRUE);
  Info.comp_info[0].h_samp_factor = O.H0;
  Info.comp_info[0].v_samp_factor = O.V0;
  for (int C = 1; C < Info.num_components; ++C)
    Info.comp_info[C].h_samp_factor = Info.comp_info[C].v_samp_factor = 1;
  Info.optimize_coding = O.Optimize;
  Info.restart_in_rows = O.RestartRows;
  Info.arith_code = O.Arithmetic;
  if (O.Progressive) jpeg_simple_progression(&Info);
  jpeg_start_compress(&Info, TRUE);
  std::vector<uint8_t> Row(size_t(O.Width) * size_t(O.Components));
  uint32_t Seed = 12345;
  while (Info.next_scanline < Info.image_height) {
    const int Y = int(Info.next_scanline);
    for (int X = 0; X < O.Width; ++X)
      for (int C = 0; C < O.Components; ++C) {
        Seed = Seed * 1103515245u + 12345u;
        const int Base = (X < O.Width / 2) != (Y < O.Height / 3) ? 230 : 20;
        Row[size_t(X * O.Components + C)] =
            uint8_t(Base + int(Seed >> 28) - 8 + C * 3);
      }
    JSAMPROW Rows[1] = {Row.data()};
    jpeg_write_scanlines(&Info, Rows, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  std::vector<uint8_t> File(Out, Out + OutSize);
  std::free(Out);
  return File;
}

}  // namespace kerfa
