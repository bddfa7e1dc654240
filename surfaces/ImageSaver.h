// ImageSaver: a bitmap written to a device file, as BMP or PNG by the file's name.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Bitmap;

// Writes bitmap to the device path name: a BMP file of the bitmap's own header, colour table
// and pixel memory when NamesBmp(name) (BmpLoader), a PNG file of its pixels (PngPictureOf)
// when the name ends in ".png" in any case. Ok; InvalidParameter for a bitmap without pixels
// or a name of neither kind; NotImplemented for a ".png" name in a build without libpng;
// Win32Error when the file cannot be made or written, or the name is a folder, device or FIFO
// (or a link to one); OutOfMemory. The file is written under a temporary name and renamed
// into place (FileReplacement): on failure the old file is whole, and a link is replaced.
GpStatus SaveBitmapFile(Bitmap* bitmap, const WCHAR* name);

}  // namespace kx5
