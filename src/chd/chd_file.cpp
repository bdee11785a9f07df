#include "chd/chd.h"

// The decoder is being written; until it lands every image is refused, so that callers see a
// failure instead of data.
namespace vorn {

struct chd_file {
    chd_header header{};
};

chd_error chd_open(const char* filename, int mode, chd_file* parent, chd_file** chd) {
    if (chd != nullptr) {
        *chd = nullptr;
    }
    if (filename == nullptr || chd == nullptr || mode != CHD_OPEN_READ || parent != nullptr) {
        return CHDERR_INVALID_PARAMETER;
    }
    return CHDERR_NOT_SUPPORTED;
}

void chd_close(chd_file* chd) { delete chd; }

const chd_header* chd_get_header(const chd_file* chd) { return chd == nullptr ? nullptr : &chd->header; }

chd_error chd_read(chd_file* chd, std::uint32_t /*hunknum*/, void* /*buffer*/) {
    return chd == nullptr ? CHDERR_INVALID_PARAMETER : CHDERR_NOT_SUPPORTED;
}

chd_error chd_get_metadata(chd_file* chd, std::uint32_t /*searchtag*/, std::uint32_t /*searchindex*/, void* /*output*/,
                           std::uint32_t /*outputlen*/, std::uint32_t* /*resultlen*/, std::uint32_t* /*resulttag*/,
                           std::uint8_t* /*resultflags*/) {
    return chd == nullptr ? CHDERR_INVALID_PARAMETER : CHDERR_NOT_SUPPORTED;
}

}  // namespace vorn
