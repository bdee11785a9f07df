#pragma once
// A file of raw or cooked CD sectors and nothing else (.bin, .img, .mdf, or an .iso that is not
// of 2048-byte sectors), whose layout is found by looking for the volume descriptor.
#include "disc/formats/sector_image.h"

#include <memory>
#include <string>

namespace vorn {

// Null when the file cannot be opened or no sector layout puts a volume descriptor in sector 16.
std::unique_ptr<SectorImage> open_raw_image(const std::string& path);

}  // namespace vorn
