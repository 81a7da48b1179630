/*
 * Writes the three records of a cut (a JSON manifest, an HTML page and a texture atlas) from the
 * source picture's description and the planned files. Each writer builds its whole text in memory
 * and hands it to WriteText, which passes the bytes to WriteFileBytes. Every file name is first
 * made relative to the folder of the record being written, so the record and its slices can move
 * together. The JSON writers use ordered_json, so keys come out in the order they are inserted.
 * The three writers share no state.
 */
#include "cli/Manifest.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/ByteStream.h"

namespace kerfa {

namespace {

namespace fs = std::filesystem;

// File as seen from the folder that holds Beside.
std::string RelativeTo(const std::string& Beside, const std::string& File) {
  // Normalising before taking the parent folder resolves "." and ".." parts; for example, Beside
  // "out/m.json" and File "out/slices/a.png" give "slices/a.png".
  const fs::path From = fs::absolute(Beside).lexically_normal().parent_path();
  // lexically_proximate gives the absolute path itself when no relative one exists, and
  // generic_string writes '/' separators on every platform.
  return fs::absolute(File)
      .lexically_normal()
      .lexically_proximate(From)
      .generic_string();
}

void WriteText(const std::string& FileName, const std::string& Text) {
  WriteFileBytes(FileName,
                 {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()});
}

void WriteJson(const std::string& FileName, const nlohmann::ordered_json& J) {
  // Names that are not UTF-8 are written with replacement characters
  // rather than refused.
  WriteText(FileName,
            J.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                "\n");
}

// Escapes the five characters that matter in HTML text and quoted attribute values, so a box name
// "a<b" becomes "a&lt;b"; every other byte is copied as it is.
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
  // Using unsigned char keeps bytes above 127 non-negative, both for isalnum and for the kHex
  // lookups: byte 0xC3 becomes "%C3" and a space becomes "%20".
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
                   const std::vector<TPlannedFile>& Plan) {
  nlohmann::ordered_json Files = nlohmann::ordered_json::array();
  for (const TPlannedFile& P : Plan) {
    const TSliceBox& B = P.Box;
    // Width and height are computed in 64 bits, so Right minus Left cannot overflow int32.
    Files.push_back({{"file", RelativeTo(FileName, P.FileName)},
                     {"box", P.Index},
                     {"name", B.Name},
                     {"left", B.Left},
                     {"top", B.Top},
                     {"width", int64_t(B.Right) - B.Left},
                     {"height", int64_t(B.Bottom) - B.Top},
                     {"row", P.Row},
                     {"col", P.Col}});
    // A trim record is added only when the written frame differs from the canvas. Its x and y are
    // measured from the box's own left and top, so a box at left 100 with a frame at 104 gets "x":
    // 4.
    if (P.Frame != P.Canvas)
      Files.back()["trim"] = {{"x", P.Frame.Left - B.Left},
                              {"y", P.Frame.Top - B.Top},
                              {"width", P.Frame.Width()},
                              {"height", P.Frame.Height()}};
  }
  const nlohmann::ordered_json Manifest = {
      {"source",
       {{"file", RelativeTo(FileName, Source.FileName)},
        {"width", Source.Width},
        {"height", Source.Height}}},
      {"files", Files}};
  WriteJson(FileName, Manifest);
}

void WriteHtmlPage(const std::string& FileName, const TSourcePicture& Source,
                   const std::vector<TPlannedFile>& Plan) {
  // The page title is the source file name without its folder. The div has the picture's size and
  // hides overflow, so slices that reach past it are clipped.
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
    const TSliceBox& B = P.Box;
    // Each slice is placed absolutely at its box's left and top and drawn at the box's size. Its
    // src is the relative name, percent-encoded; its alt text is the box name, HTML-escaped.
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

void WriteAtlas(const std::string& FileName, TAtlasFormat Format,
                const TSourcePicture& Source,
                const std::vector<TPlannedFile>& Plan) {
  // The hash layout keys frames by name, so a later file with the same relative name replaces the
  // earlier entry. The array layout keeps every frame and carries the name inside it as
  // "filename".
  const bool Hash = Format == TAtlasFormat::afJsonHash;
  nlohmann::ordered_json Frames =
      Hash ? nlohmann::ordered_json::object() : nlohmann::ordered_json::array();
  for (const TPlannedFile& P : Plan) {
    const std::string Name = RelativeTo(FileName, P.FileName);
    nlohmann::ordered_json Frame;
    if (!Hash) Frame["filename"] = Name;
    Frame["frame"] = {{"x", P.Frame.Left},
                      {"y", P.Frame.Top},
                      {"w", P.Frame.Width()},
                      {"h", P.Frame.Height()}};
    Frame["rotated"] = false;
    Frame["trimmed"] = P.Frame != P.Canvas;
    // The frame's offset within its canvas: a canvas at left 10 with a frame at left 13 gives x 3.
    Frame["spriteSourceSize"] = {{"x", P.Frame.Left - P.Canvas.Left},
                                 {"y", P.Frame.Top - P.Canvas.Top},
                                 {"w", P.Frame.Width()},
                                 {"h", P.Frame.Height()}};
    Frame["sourceSize"] = {{"w", P.Canvas.Width()}, {"h", P.Canvas.Height()}};
    if (Hash)
      Frames[Name] = Frame;
    else
      Frames.push_back(Frame);
  }
  const nlohmann::ordered_json Atlas = {
      {"frames", Frames},
      {"meta",
       {{"app", "kerfa-cut"},
        {"image", RelativeTo(FileName, Source.FileName)},
        {"format", Source.Transparent ? "RGBA8888" : "RGB888"},
        {"size", {{"w", Source.Width}, {"h", Source.Height}}},
        {"scale", "1"}}}};
  WriteJson(FileName, Atlas);
}

}  // namespace kerfa
