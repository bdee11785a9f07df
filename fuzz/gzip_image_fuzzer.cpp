// gzip'd sector files over mutated headers, members and deflate streams, opened as the disc
// reader opens a .gz image and read through (read_sector_image.h). Whatever the file, it must be
// refused or read within the limits scripts/fuzz.sh gives (512 MB, 5 s an input).
#include "disc/formats/gzip_image.h"
#include "fuzz_input_file.h"
#include "read_sector_image.h"

#include <cstdint>
#include <memory>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorn::fuzz::FuzzInputFile file("gzip-image", ".iso.gz");
    if (!file.write(data, size)) {
        return 0;
    }
    std::optional<vorn::ImageFile> opened = vorn::open_image_file(file.path());
    if (!opened) {
        return 0;
    }
    vorn::GzipRestartIndex index;  // a fresh one, so that no input starts from another's points
    if (const std::unique_ptr<vorn::SectorImage> image = vorn::open_gzip_image(std::move(*opened), index)) {
        vorn::fuzz::read_sector_image(*image);
    }
    return 0;
}
