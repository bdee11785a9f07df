#pragma once
// A plain sector file (.iso): user-data sectors back to back, sector s at byte s x 2048.
#include "disc/formats/sector_image.h"

#include <memory>
#include <string>

namespace vorn {

// Null when the file cannot be opened.
std::unique_ptr<SectorImage> open_plain_image(const std::string& path);

}  // namespace vorn
