#pragma once
// A CD dump described by a cue sheet: the first data track, read from the track file the sheet
// names in its own folder.
#include "disc/formats/sector_image.h"

namespace vorn {

// The image, or, when the sheet is sound but its data track's file is missing or ends before the
// track's volume does, that file as its unreadable part.
ImageOpening open_cue_image(ImageFile sheet);

}  // namespace vorn
