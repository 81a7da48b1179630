#include "cli/Manifest.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/ByteStream.h"

namespace kerfa {

namespace {

namespace fs = std::filesystem;

// File as seen from the folder that holds Beside.
std::string RelativeTo(const std::string& Beside, const std::string& File) {
  const fs::path From = fs::absolute(Beside).lexically_normal().parent_path();
  return fs::absolute(File)
      .lexically_normal()
      .lexically_proximate(From)
      .generic_string();
}

void WriteText(const std::string& FileName, const std::string& Text) {
  WriteFileBytes(FileName,
                 {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()});
}

std::string HtmlText(const std::string& S) {
  std::string R;
  for (char C : S) {
    switch (C) {
      case '&':
        R += "&amp;";
        break;
      case '<':
        R += "&lt;";
        break;
      case '>':
        R += "&gt;";
        break;
      case '"':
        R += "&quot;";
        break;
      case '\'':
        R += "&#39;";
        break;
      default:
        R += C;
    }
  }
  return R;
}

// A relative URL of a file name: every byte but letters, digits, "-._~"
// and the separator is percent-encoded.
std::string UrlPath(const std::string& S) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string R;
  for (unsigned char C : S) {
    if (std::isalnum(C) || C == '-' || C == '.' || C == '_' || C == '~' ||
        C == '/') {
      R += char(C);
    } else {
      R += '%';
      R += kHex[C >> 4];
      R += kHex[C & 15];
    }
  }
  return R;
}

}  // namespace

void WriteManifest(const std::string& FileName, const TSourcePicture& Source,
                   const TGrid& Grid, const std::vector<TPlannedFile>& Plan) {
  nlohmann::ordered_json Files = nlohmann::ordered_json::array();
  for (const TPlannedFile& P : Plan) {
    const TSliceBox& B = Grid.Box(P.Index);
    Files.push_back({{"file", RelativeTo(FileName, P.FileName)},
                     {"box", P.Index},
                     {"name", B.Name},
                     {"left", B.Left},
                     {"top", B.Top},
                     {"width", int64_t(B.Right) - B.Left},
                     {"height", int64_t(B.Bottom) - B.Top},
                     {"row", P.Row},
                     {"col", P.Col}});
  }
  const nlohmann::ordered_json Manifest = {
      {"source",
       {{"file", RelativeTo(FileName, Source.FileName)},
        {"width", Source.Width},
        {"height", Source.Height}}},
      {"files", Files}};
  // Names that are not UTF-8 are written with replacement characters
  // rather than refused.
  WriteText(FileName, Manifest.dump(2, ' ', false,
                                    nlohmann::json::error_handler_t::replace) +
                          "\n");
}

void WriteHtmlPage(const std::string& FileName, const TSourcePicture& Source,
                   const TGrid& Grid, const std::vector<TPlannedFile>& Plan) {
  std::string Page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      HtmlText(fs::path(Source.FileName).filename().string()) +
      "</title>\n<style>\n"
      "body { margin: 0; }\n"
      ".picture { position: relative; overflow: hidden; width: " +
      std::to_string(Source.Width) +
      "px; height: " + std::to_string(Source.Height) +
      "px; }\n"
      ".picture img { position: absolute; display: block; }\n"
      "</style>\n</head>\n<body>\n<div class=\"picture\">\n";
  for (const TPlannedFile& P : Plan) {
    const TSliceBox& B = Grid.Box(P.Index);
    Page += "<img src=\"" + UrlPath(RelativeTo(FileName, P.FileName)) +
            "\" alt=\"" + HtmlText(B.Name) +
            "\" style=\"left: " + std::to_string(B.Left) +
            "px; top: " + std::to_string(B.Top) +
            "px; width: " + std::to_string(int64_t(B.Right) - B.Left) +
            "px; height: " + std::to_string(int64_t(B.Bottom) - B.Top) +
            "px;\">\n";
  }
  Page += "</div>\n</body>\n</html>\n";
  WriteText(FileName, Page);
}

}  // namespace kerfa
