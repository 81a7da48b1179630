// Reads a texture atlas the way sprite engines' loaders do and fails on
// what they would refuse or misplace: the hash layout keyed by frame name
// or the array layout with "filename" per frame; every frame with a
// numeric frame rectangle inside meta.size, a rotated flag, and, as the
// trimmed frames are rebuilt from them, spriteSourceSize and sourceSize
// with the frame inside its source. meta.image must name a file beside the
// atlas, meta.scale a positive number, and every frame name a file there.
// Usage: node check_atlas.js ATLAS json-hash|json-array
"use strict";
const fs = require("fs");
const path = require("path");

function fail(message) {
  console.error("atlas: " + message);
  process.exit(1);
}

const [atlasFile, layout] = process.argv.slice(2);
let json;
try {
  json = JSON.parse(fs.readFileSync(atlasFile, "utf8"));
} catch (e) {
  fail("cannot read " + atlasFile + ": " + e.message);
}
const folder = path.dirname(atlasFile);
const isNumber = (v) => typeof v === "number" && Number.isInteger(v);
const rect = (r, keys, what) => {
  if (!r || typeof r !== "object") fail(what + " is missing");
  for (const k of keys)
    if (!isNumber(r[k]) || r[k] < 0) fail(what + "." + k + " is not a count");
};

if (!json.frames) fail("missing 'frames'");
let frames;
if (layout === "json-array") {
  if (!Array.isArray(json.frames)) fail("'frames' is not an array");
  frames = json.frames.map((f) => {
    if (typeof f.filename !== "string") fail("a frame has no filename");
    return [f.filename, f];
  });
} else if (layout === "json-hash") {
  if (Array.isArray(json.frames) || typeof json.frames !== "object")
    fail("'frames' is not an object");
  frames = Object.entries(json.frames);
} else {
  fail("unknown layout " + layout);
}
if (frames.length === 0) fail("no frames");

const meta = json.meta;
if (!meta || typeof meta.image !== "string") fail("meta.image is missing");
if (!fs.existsSync(path.join(folder, meta.image)))
  fail("meta.image " + meta.image + " is not beside the atlas");
rect(meta.size, ["w", "h"], "meta.size");
if (!(parseFloat(meta.scale) > 0)) fail("meta.scale is not a positive number");

for (const [name, f] of frames) {
  rect(f.frame, ["x", "y", "w", "h"], name + ".frame");
  if (f.frame.w === 0 || f.frame.h === 0) fail(name + " has an empty frame");
  if (f.frame.x + f.frame.w > meta.size.w || f.frame.y + f.frame.h > meta.size.h)
    fail(name + ".frame reaches past the image");
  if (typeof f.rotated !== "boolean") fail(name + ".rotated is not a flag");
  if (typeof f.trimmed !== "boolean") fail(name + ".trimmed is not a flag");
  rect(f.spriteSourceSize, ["x", "y", "w", "h"], name + ".spriteSourceSize");
  rect(f.sourceSize, ["w", "h"], name + ".sourceSize");
  const s = f.spriteSourceSize;
  if (s.w !== f.frame.w || s.h !== f.frame.h)
    fail(name + ".spriteSourceSize differs from its frame's size");
  if (s.x + s.w > f.sourceSize.w || s.y + s.h > f.sourceSize.h)
    fail(name + ".spriteSourceSize reaches past sourceSize");
  const whole = s.x === 0 && s.y === 0 && s.w === f.sourceSize.w &&
                s.h === f.sourceSize.h;
  if (f.trimmed === whole) fail(name + ".trimmed disagrees with its sizes");
  if (!fs.existsSync(path.join(folder, name)))
    fail("frame " + name + " names no file beside the atlas");
}
console.log("ok " + frames.length + " frames");
