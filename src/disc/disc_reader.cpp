#include "disc/disc_reader.h"

#include "core/output.h"
#include "disc/chd_image.h"
#include "disc/iso9660_records.h"
#include "platform/environment.h"
#include "platform/random_access_file.h"
#include "platform/text.h"

#include <array>
#include <memory>
#include <mutex>
#include <system_error>

namespace vorn {
namespace {

constexpr std::uint32_t kVolumeDescriptorSector = 16;
constexpr std::uint64_t kStatisticsInterval = 200;

struct ReaderState {
    // Held for the whole of every operation; recursive because disc_open reads and closes.
    std::recursive_mutex api_lock;
    std::unique_ptr<RandomAccessFile> plain_file;  // while a plain image is open
    ChdImage chd;
    DiscExtent root_directory;
    // Process-long, not reset by disc_close.
    ReadAheadCounters counters;
    std::uint64_t read_calls = 0;
};

ReaderState& reader() {
    static ReaderState state;
    return state;
}

// The image kind follows the extension alone: the text from the path's last '.' is ".chd" in
// any letter case. A name without '.' is a plain sector file.
bool is_chd_path(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot != 4) {
        return false;
    }
    static constexpr std::string_view kChd = ".chd";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = path[dot + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kChd[i]) {
            return false;
        }
    }
    return true;
}

bool statistics_wanted() {
    static const bool wanted = env_present("VORN_CHDSTAT");
    return wanted;
}

void count_chd_read_call(ReaderState& state) {
    if (!statistics_wanted()) {
        return;
    }
    if (++state.read_calls % kStatisticsInterval == 0) {
        log_line("[chd] read-ahead hits %llu, on-demand decompressions %llu\n",
                 static_cast<unsigned long long>(state.counters.cache_hits),
                 static_cast<unsigned long long>(state.counters.on_demand_decodes));
    }
}

}  // namespace

bool disc_open(const std::string& path) {
    ReaderState& state = reader();
    std::lock_guard lock(state.api_lock);
    disc_close();
    if (is_chd_path(path)) {
        if (!state.chd.open(path, !env_present("VORN_CHD_NOPREFETCH"))) {
            return false;
        }
    } else {
        std::error_code error;
        state.plain_file = RandomAccessFile::open(path_from_utf8(path), error);
        if (!state.plain_file) {
            return false;
        }
    }
    std::array<std::byte, kDiscSectorSize> descriptor{};
    const std::optional<DiscExtent> root =
        disc_read_sectors(kVolumeDescriptorSector, 1, descriptor) ? primary_volume_root(descriptor) : std::nullopt;
    if (!root) {
        disc_close();
        return false;
    }
    state.root_directory = *root;
    return true;
}

bool disc_read_sectors(std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> out) {
    ReaderState& state = reader();
    std::lock_guard lock(state.api_lock);
    const std::uint64_t bytes = std::uint64_t{count} * kDiscSectorSize;
    if (out.size() < bytes) {
        return false;
    }
    if (state.plain_file) {
        return state.plain_file->read_at(std::uint64_t{first_sector} * kDiscSectorSize, out.data(), bytes);
    }
    if (!state.chd.is_open() || !state.chd.read_sectors(first_sector, count, out.data(), state.counters)) {
        return false;
    }
    count_chd_read_call(state);
    return true;
}

void disc_close() {
    ReaderState& state = reader();
    std::lock_guard lock(state.api_lock);
    state.chd.close();
    state.plain_file.reset();
}

DiscExtent disc_root_directory() {
    ReaderState& state = reader();
    std::lock_guard lock(state.api_lock);
    return state.root_directory;
}

}  // namespace vorn
