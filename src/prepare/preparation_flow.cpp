#include "prepare/preparation_flow.h"

#include "core/output.h"
#include "disc/disc_reader.h"
#include "disc_search/remembered_disc_path.h"
#include "json/current_record.h"
#include "package/data_folder.h"
#include "package/data_layout_migration.h"
#include "package/game_cache.h"
#include "package/ready_build.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "prepare/builder_runner.h"
#include "prepare/disc_choice.h"
#include "prepare/extract_disc_files.h"
#include "prepare/free_space.h"
#include "ui/progress_state.h"

#include <optional>
#include <string>
#include <system_error>

namespace vorn {
namespace {

constexpr const char* kWaitingLabel =
    "Another window of VORN-Cairn2 is preparing the game. Waiting for it to finish...";

// One preparation. The build lock and the window are released on every way out by the
// destructor, also when an allocation failure unwinds the flow.
class Preparation {
public:
    Preparation(LauncherState& state, const PreparationServices& services, WindowWording wording,
                std::filesystem::path repair_path)
        : state_(state), services_(services), wording_(wording), repair_path_(std::move(repair_path)) {}
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;
    ~Preparation() {
        build_lock_.release();
        services_.presentation.close_progress_window();
    }

    ExitCode run();

private:
    ExitCode take_build_lock();
    std::optional<ExitCode> decide_build();
    ExitCode check_free_space() const;
    ExitCode require_free_space(std::uint64_t required) const;
    ExitCode extract(const std::string& disc) const;
    void remember(const std::string& disc) const;

    LauncherState& state_;
    const PreparationServices& services_;
    WindowWording wording_;
    std::filesystem::path repair_path_;
    FileLock build_lock_;
    bool waited_ = false;
};

ExitCode Preparation::run() {
    if (const unsigned long error = set_own_high_qos(); error != 0) {
        log_line("[launcher] could not set HighQoS on launcher (error %lu)\n", error);
    }
    services_.presentation.open_progress_window(wording_);

    if (repair_path_.empty()) {
        if (const ExitCode r = run_builder(state_, services_.presentation, BuilderMode::check_package);
            r != ExitCode::success) {
            return r;
        }
        migrate_data_layout(state_.data_path);
        // The migration may have moved the settings folder.
        const GameCacheFolders folders = locate_game_cache(state_.data_path);
        state_.settings_path = folders.settings_path;
        state_.game_cache_path = folders.game_cache_path;
    }

    std::error_code error;
    std::filesystem::create_directories(state_.game_cache_path, error);
    if (error) {
        report_unwritable_folder(state_.game_cache_path, error);
        return ExitCode::game_cache_unusable;
    }
    if (const ExitCode r = take_build_lock(); r != ExitCode::success) {
        return r;
    }
    if (const std::optional<ExitCode> done = decide_build()) {
        return *done;
    }
    if (!repair_path_.empty()) {
        if (const ExitCode r = run_builder(state_, services_.presentation, BuilderMode::check_package);
            r != ExitCode::success) {
            return r;
        }
    }

    const std::string disc = choose_disc_for_preparation(services_.disc_reader, services_.presentation,
                                                         {.iso_option = state_.iso_option,
                                                          .settings_path = state_.settings_path,
                                                          .search_install_folder = services_.search_install_folder,
                                                          .data_path = state_.data_path,
                                                          .start_folder = services_.start_folder,
                                                          .windows_suppressed = state_.windows_suppressed});
    if (disc.empty()) {
        return ExitCode::no_disc_image;
    }
    if (const ExitCode r = check_free_space(); r != ExitCode::success) {
        return r;
    }
    if (const ExitCode r = extract(disc); r != ExitCode::success) {
        return r;
    }
    if (const ExitCode r = run_builder(state_, services_.presentation, BuilderMode::build); r != ExitCode::success) {
        return r;
    }
    remember(disc);
    return ExitCode::success;
}

// Waits in 500 ms rounds while another launcher prepares in the same game cache. Ctrl+C or a
// termination request meanwhile cancels the wait, as it cancels a builder run.
ExitCode Preparation::take_build_lock() {
    const std::filesystem::path lock_path = state_.game_cache_path / "build.lock";
    const CancelSignalWatch signals;
    for (;;) {
        std::error_code error;
        build_lock_ = FileLock::open_exclusive(lock_path, error);
        if (build_lock_.valid()) {
            // A builder left running when this launcher is killed keeps the others out.
            build_lock_.keep_in_started_programs();
            return ExitCode::success;
        }
        if (!FileLock::held_elsewhere(error)) {
            report_error("Could not lock the game cache: " + error.message());
            return ExitCode::game_cache_unusable;
        }
        if (!waited_) {
            ProgressState& progress = progress_state();
            progress.label = kWaitingLabel;
            progress.fraction = -1.0;
            services_.presentation.refresh_progress_window();
            write_result_line("%s\n", kWaitingLabel);
        }
        if (!services_.presentation.pump_messages(500)) {
            return ExitCode::cancelled;
        }
        waited_ = true;
        if (cancel_signal_received()) {
            progress_state().cancel_requested = true;
        }
        if (progress_state().cancel_requested) {
            return ExitCode::cancelled;
        }
    }
}

// Nothing when a build is needed; otherwise the result to end with.
std::optional<ExitCode> Preparation::decide_build() {
    CurrentBuildRecord record;
    if (!read_current_record(state_.game_cache_path, record) || record.build_key != state_.build_key) {
        return std::nullopt;
    }
    const std::filesystem::path exe = ready_build_path(state_.game_cache_path, record);
    if (!repair_path_.empty() && repair_path_ == exe) {
        // The recorded executable is the damaged one: unrecord it before anything else, so a
        // failed build leaves no ready build behind.
        if (!write_file_atomically(state_.game_cache_path / "current.json", zero_exe_bytes(record))) {
            report_error("Could not invalidate the damaged game cache entry.");
            return ExitCode::game_cache_unusable;
        }
        return std::nullopt;
    }
    if (exe.empty() || state_.rebuild || (state_.prepare_only && !waited_)) {
        return std::nullopt;
    }
    return ExitCode::success;
}

ExitCode Preparation::check_free_space() const {
    return require_free_space(required_free_bytes(bytes_used_below(state_.game_cache_path / "work")));
}

ExitCode Preparation::require_free_space(std::uint64_t required) const {
    const std::filesystem::path& cache = state_.game_cache_path;
    const std::optional<std::uint64_t> available = services_.available_space(cache);
    if (!available) {
        return ExitCode::success;  // an unknown free space does not stop the preparation
    }
    const std::optional<std::uint64_t> shortfall = free_space_shortfall_mb(required, *available);
    if (!shortfall) {
        return ExitCode::success;
    }
    report_error(not_enough_space_message(*shortfall, cache));
    return ExitCode::not_enough_space;
}

ExitCode Preparation::extract(const std::string& disc) const {
    progress_state().label = "Reading your disc...";
    services_.presentation.refresh_progress_window();
    services_.presentation.pump_messages(0);
    std::string message;
    DiscReader& reader = services_.disc_reader;
    const std::filesystem::path folder = state_.game_cache_path / "work" / "extract";
    bool ok = disc_open(reader, disc);
    if (ok) {
        // The sizes come from the image's directory, which may claim gigabytes of a small file:
        // what they add up to must fit before anything is written.
        if (const ExitCode r = require_free_space(extraction_space_needed(reader, folder)); r != ExitCode::success) {
            disc_close(reader);
            return r;
        }
        ok = extract_disc_files(reader, folder, message);
    }
    disc_close(reader);
    if (!ok) {
        report_error(message.empty() ? "Could not read your disc image." : message);
        return ExitCode::disc_unreadable;
    }
    return ExitCode::success;
}

// iso.cfg changes only after a normal, successful preparation from an image the player did not
// name (or asked to remember with VORN_REMEMBER_ISO).
void Preparation::remember(const std::string& disc) const {
    if ((state_.iso_option.empty() || env_present("VORN_REMEMBER_ISO")) && !state_.prepare_only &&
        !services_.diagnostic_run) {
        remember_disc_path(state_.settings_path, disc);
    }
}

}  // namespace

ExitCode prepare_game(LauncherState& state, const PreparationServices& services, WindowWording wording,
                      const std::filesystem::path& repair_path) {
    Preparation preparation(state, services, wording, repair_path);
    return preparation.run();
}

}  // namespace vorn
