#pragma once
// The picture named on the window's command line, read on a thread of its
// own while the toolkit and the window start, so that the window shows it
// about as soon as the file is decoded. The first read of that file takes
// the result instead of reading the file again; what it would have seen
// (the picture, a warning, the same failure) stays the same.
#include <optional>
#include <string>

#include "ImageFormat.h"
#include "common/Color.h"

namespace kerfa {

// Starts reading FileName ahead, its transparent pixels composed over
// Background, when it is a regular file in a format decoded without the
// window's host (not a metafile, whose text needs the toolkit). At most one
// read ahead at a time: a second start is ignored.
void StartReadAhead(const std::string& FileName, TColor Background);

// The read ahead's result when it read FileName as Format over Background:
// waits for it, reporting the rows made meanwhile on this thread
// (ReportRowsRead), and throws what the read threw. Nothing otherwise,
// and a read ahead of another file is left alone. Each result is taken
// once.
std::optional<TDecodedImage> TakeReadAhead(const std::string& FileName,
                                           TImageFormat Format,
                                           TColor Background);

// Drops a read ahead nobody took, once its thread has ended.
void DropReadAhead();

}  // namespace kerfa
