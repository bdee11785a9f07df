#include "disc/formats/chd_image.h"

#include "chd/chd.h"

#include <array>
#include <cstring>

namespace vorn {
namespace {

constexpr std::uint32_t kDvdFrameSize = 2048;
constexpr std::uint32_t kCdFrameSize = 2448;  // 2352 bytes of sector, 96 of subcode

// The value of the track's own "TYPE:" field; "PGTYPE:" (the pregap's type) does not count.
std::string_view track_type(std::string_view metadata) {
    std::size_t at = 0;
    while ((at = metadata.find("TYPE:", at)) != std::string_view::npos) {
        if (at == 0 || metadata[at - 1] == ' ') {
            const std::string_view rest = metadata.substr(at + 5);
            return rest.substr(0, rest.find(' '));
        }
        at += 5;
    }
    return {};
}

// Reads entry 0 of a metadata tag as zero-terminated text; false when the image has none.
bool read_metadata_text(chd_file* chd, std::uint32_t tag, std::array<char, 256>& text) {
    text.fill('\0');
    constexpr std::uint32_t kMaxLength = std::tuple_size_v<std::array<char, 256>> - 1;  // keeps a final zero
    std::uint32_t length = 0;
    return chd_get_metadata(chd, tag, 0, text.data(), kMaxLength, &length, nullptr, nullptr) == CHDERR_NONE;
}

struct FrameLayout {
    std::uint32_t frame_size = 0;        // bytes of one stored sector frame
    std::uint32_t user_data_offset = 0;  // where the user data starts inside a frame
};

// Where the 2048 user bytes of each sector lie in the image's decoded hunks: DVD frames, CD frames
// of the first track's type, or the header's unit size for an image without disc metadata.
FrameLayout chd_frame_layout(chd_file* chd) {
    std::array<char, 256> text{};
    if (read_metadata_text(chd, DVD_METADATA_TAG, text)) {
        return {kDvdFrameSize, 0};
    }
    if (read_metadata_text(chd, CDROM_TRACK_METADATA2_TAG, text) ||
        read_metadata_text(chd, CDROM_TRACK_METADATA_TAG, text)) {
        return {kCdFrameSize, cd_user_data_offset(std::string_view(text.data(), std::strlen(text.data())))};
    }
    const std::uint32_t unit_bytes = chd_get_header(chd)->unitbytes;
    return {unit_bytes == 0 ? kDvdFrameSize : unit_bytes, 0};
}

struct ChdCloser {
    void operator()(chd_file* chd) const { chd_close(chd); }
};
using ChdHandle = std::unique_ptr<chd_file, ChdCloser>;

class ChdDecoder final : public BlockDecoder {
public:
    explicit ChdDecoder(ChdHandle chd) : chd_(std::move(chd)) {}

    bool decode(std::uint32_t block, std::byte* out) override {
        return chd_read(chd_.get(), block, out) == CHDERR_NONE;
    }
    [[nodiscard]] chd_file* handle() const { return chd_.get(); }

private:
    ChdHandle chd_;
};

class ChdBlocks final : public BlockSource {
public:
    ChdBlocks(ChdHandle main, BlockLayout layout) : main_(std::move(main)), layout_(layout) {}

    [[nodiscard]] BlockLayout layout() const override { return layout_; }
    BlockDecoder& reading_decoder() override { return main_; }
    // A handle of its own that shares the main handle's hunk map.
    std::unique_ptr<BlockDecoder> worker_decoder() override {
        chd_file* chd = nullptr;
        if (chd_open_shared(main_.handle(), &chd) != CHDERR_NONE) {
            return nullptr;
        }
        return std::make_unique<ChdDecoder>(ChdHandle(chd));
    }

private:
    ChdDecoder main_;
    BlockLayout layout_;
};

}  // namespace

std::uint32_t cd_user_data_offset(std::string_view track_metadata) {
    // chdman stores a track's sectors as the track file holds them, from the frame's first byte:
    // a raw sector starts with its sync and header (and, in mode 2, its subheader), a 2336-byte
    // mode 2 sector (MODE2, or MODE2_FORM_MIX from a table of contents) with its subheader, and
    // a cooked 2048-byte one with the user data itself.
    const std::string_view type = track_type(track_metadata);
    if (type == "MODE2_RAW") {
        return 24;
    }
    if (type == "MODE1_RAW") {
        return 16;
    }
    if (type == "MODE2" || type == "MODE2_FORM_MIX") {
        return 8;
    }
    return 0;  // MODE1, MODE2_FORM1 and every other type
}

std::unique_ptr<BlockSource> open_chd_blocks(ImageFile file) {
    chd_file* chd = nullptr;
    if (chd_open_file(std::move(file.file), file.path, CHD_OPEN_READ, nullptr, &chd) != CHDERR_NONE) {
        return nullptr;
    }
    ChdHandle main(chd);
    const chd_header& header = *chd_get_header(chd);
    const FrameLayout frames = chd_frame_layout(chd);
    BlockLayout layout{.block_size = header.hunkbytes,
                       .block_count = header.hunkcount,
                       .frame_size = frames.frame_size,
                       .user_data_offset = frames.user_data_offset,
                       .total_sectors = 0};
    if (frames.frame_size != 0) {
        layout.total_sectors = static_cast<std::uint32_t>(header.logicalbytes / frames.frame_size);
    }
    return std::make_unique<ChdBlocks>(std::move(main), layout);
}

}  // namespace vorn
