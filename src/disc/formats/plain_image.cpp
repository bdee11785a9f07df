#include "disc/formats/plain_image.h"

#include "disc/disc_sectors.h"
#include "platform/files.h"
#include "platform/text.h"

#include <system_error>

namespace vorn {
namespace {

class PlainImage final : public SectorImage {
public:
    explicit PlainImage(std::unique_ptr<RandomAccessFile> file) : file_(std::move(file)) {}

    bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) override {
        return file_->read_at(std::uint64_t{first_sector} * kDiscSectorSize, out, std::size_t{count} * kDiscSectorSize);
    }

private:
    std::unique_ptr<RandomAccessFile> file_;
};

}  // namespace

std::unique_ptr<SectorImage> open_plain_image(const std::string& path) {
    std::error_code error;
    std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path_from_utf8(path), error);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<PlainImage>(std::move(file));
}

}  // namespace vorn
