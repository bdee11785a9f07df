#include "package/build_key.h"

#include "json/find_json_field.h"
#include "platform/files.h"

namespace vorn {
namespace {

// The package's contract holds a few short members. A longer file is no contract the package
// shipped: it reads as unreadable, which makes the package count as damaged.
constexpr std::size_t kLongestContract = 1024 * 1024;

}  // namespace

PackageContract read_build_key(const std::filesystem::path& install_path) {
    PackageContract contract;
    contract.contract_text = read_whole_file(install_path / "builder" / "contract.json", kLongestContract);
    contract.build_key = find_json_field(contract.contract_text, "buildKey");
    return contract;
}

}  // namespace vorn
