#include "disc/formats/chd_image.h"

#include "chd/chd.h"
#include "disc/formats/frame_layout.h"

namespace vorn {
namespace {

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
