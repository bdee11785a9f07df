#include "package/entry_query.h"

#include <system_error>

namespace vorn {
namespace {

EntryState state_of(const std::filesystem::file_status status, const std::error_code& error) {
    // A missing entry also leaves an error behind; its type tells it from a failed query.
    switch (status.type()) {
        case std::filesystem::file_type::not_found:
            return EntryState::absent;
        case std::filesystem::file_type::none:
            return EntryState::unknown;
        case std::filesystem::file_type::directory:
            return error ? EntryState::unknown : EntryState::folder;
        case std::filesystem::file_type::regular:
            return error ? EntryState::unknown : EntryState::regular_file;
        default:
            return error ? EntryState::unknown : EntryState::other;
    }
}

}  // namespace

EntryState query_entry(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    return state_of(status, error);
}

EntryState query_target(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return state_of(status, error);
}

}  // namespace vorn
