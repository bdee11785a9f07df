#include "prepare/disc_choice.h"

#include "core/output.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "disc_search/disc_search.h"
#include "disc_search/remembered_disc_path.h"
#include "platform/text.h"
#include "ui/progress_state.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace vorn {
namespace {

constexpr int kNotFoundRounds = 50;

bool is_regular_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path_from_utf8(path), error);
}

// The --iso image, or empty after telling the player why it cannot be used.
std::string check_iso_option(DiscReader& reader, const std::string& iso) {
    if (disc_is_supported(reader, iso)) {
        return iso;
    }
    if (is_regular_file(iso)) {
        report_error(disc_wrong_disc_message(disc_verdict(reader, iso)) + "\n\nFile: " + iso);
    } else {
        report_error("The disc image could not be opened:\n" + iso +
                     "\n\nCheck that the file exists and is an .iso or .chd image.");
    }
    return {};
}

// The files the search found but cannot use, each with why, as a paragraph of their own.
std::string unusable_finds_paragraph(const std::vector<UnusableDisc>& unusable) {
    if (unusable.empty()) {
        return {};
    }
    std::string paragraph = unusable.size() == 1 ? "\n\nThis file was found but cannot be used:"
                                                 : "\n\nThese files were found but cannot be used:";
    for (const UnusableDisc& disc : unusable) {
        paragraph += "\n" + path_for_people(disc.path) + ": " + disc.reason;
    }
    return paragraph;
}

std::string not_found_message(const std::filesystem::path& disc_folder, const std::vector<UnusableDisc>& unusable) {
    return "Your copy of Ornath Warden was not found.\n\nTo play, you need your own disc image (.iso or .chd) of the "
           "PlayStation 2 game, North American release (SCUS-93016). Copy it into this folder:\n\n" +
           path_to_utf8(disc_folder) +
           "\n\nor into your Downloads folder, a PCSX2 games folder or your EmuDeck / RetroDECK PS2 ROMs folder, then "
           "choose Search again. You can also choose the file yourself." +
           unusable_finds_paragraph(unusable);
}

// Asks the player until an image is found or chosen, the player quits, or the rounds run out.
// `search` is the search that found nothing; each Search again replaces it.
std::string not_found_dialog_loop(DiscReader& reader, Presentation& presentation, DiscSearchResult search,
                                  const DiscSources& sources) {
    for (int round = 0; round < kNotFoundRounds; ++round) {
        const std::filesystem::path disc_folder = sources.data_path / "disc";
        std::error_code ignored;
        std::filesystem::create_directories(disc_folder, ignored);
        const std::string message = not_found_message(disc_folder, search.unusable);
        if (sources.windows_suppressed) {
            write_note(message);
            return {};
        }
        const int choice = presentation.ask_choice(std::nullopt, message, {"Search again", "Browse...", "Quit"}, 2);
        if (choice == 2 || choice < 0) {
            return {};
        }
        if (choice == 1) {
            const std::string chosen = presentation.choose_disc_image(sources.start_folder);
            if (chosen.empty()) {
                continue;  // a cancelled file dialog ends the round
            }
            if (disc_is_supported(reader, chosen)) {
                return chosen;
            }
            presentation.ask_choice(
                std::nullopt, disc_wrong_disc_message(disc_verdict(reader, chosen)) + "\n\nFile: " + chosen, {"OK"}, 0);
            continue;
        }
        search = disc_search(reader, sources.search_install_folder);
        if (!search.found.empty()) {
            return search.found;
        }
    }
    return {};
}

std::string find_disc(DiscReader& reader, Presentation& presentation, const DiscSources& sources) {
    if (!sources.iso_option.empty()) {
        return check_iso_option(reader, sources.iso_option);
    }
    std::string remembered = read_remembered_disc_path(sources.settings_path);
    if (!remembered.empty() && disc_is_supported(reader, remembered)) {
        return remembered;
    }
    progress_state().label = "Looking for your disc image...";
    presentation.refresh_progress_window();
    presentation.pump_messages(0);
    DiscSearchResult search = disc_search(reader, sources.search_install_folder);
    if (!search.found.empty()) {
        return search.found;
    }
    return not_found_dialog_loop(reader, presentation, std::move(search), sources);
}

}  // namespace

std::string choose_disc_for_preparation(DiscReader& reader, Presentation& presentation, const DiscSources& sources) {
    std::string disc = find_disc(reader, presentation, sources);
    disc_close(reader);  // identification may have left an image open
    return disc;
}

}  // namespace vorn
