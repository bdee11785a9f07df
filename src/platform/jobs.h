#pragma once
// A child process held, with every process it starts, in one job that can be ended as a whole:
// a Windows job object that kills its members when closed, or on POSIX the child's own process
// group. Its standard output and standard error go into one pipe that is read without blocking;
// its standard input is the null device.
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/unique_handle.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// The child process: a Windows process handle, or the POSIX process id. Closing a POSIX child
// whose exit status has not been collected ends and collects it, so that no zombie stays behind.
struct JobChildTraits : IntegerHandleTraits {
    static void close(handle_type handle) noexcept;
};

// The child process itself. Empty once closed.
class JobChild {
public:
    JobChild() = default;
    explicit JobChild(std::intptr_t native) : process_(native) {}

    [[nodiscard]] bool empty() const { return !process_.valid() && !reaped_code_; }
    // Whether the process has ended, without waiting. An ended process keeps its identity (and
    // on POSIX its process group) until close, so the job can still be ended after it.
    [[nodiscard]] bool has_ended();
    // The exit code of an ended process; false when it cannot be read. A POSIX process ended by a
    // signal reports 128 plus the signal number, as shells do.
    bool exit_code(std::int32_t& code);
    bool terminate(std::int32_t code);
    void close() {
        process_.reset();
        reaped_code_.reset();
    }

private:
    UniqueHandle<JobChildTraits> process_;
    // POSIX: the exit code once the status has been collected, which gives the id back to the
    // system (process_ is empty from then on).
    std::optional<std::int32_t> reaped_code_;
};

// The job: a Windows job object, or the POSIX process group. Closing it ends every process still
// in it.
struct ProcessJobTraits : IntegerHandleTraits {
    static void close(handle_type handle) noexcept;
};

// Empty when no job could be made or the child could not join it.
class ProcessJob {
public:
    ProcessJob() = default;
    explicit ProcessJob(std::intptr_t native) : job_(native) {}
    // POSIX: `keeper` is the process that ends the group when the launcher dies (the system
    // closes a Windows job object then, which ends its processes).
    ProcessJob(std::intptr_t native, JobChild keeper) : job_(native), keeper_(std::move(keeper)) {}

    [[nodiscard]] bool empty() const { return !job_.valid(); }
    // Ends every process of the job; each exits with `code` where the system sets codes.
    bool terminate(std::int32_t code);
    // Keeps every process of the job out of power throttling. Only when the job's count of
    // processes ever assigned differs from `processes_seen` is its process list visited; after a
    // complete visit `processes_seen` becomes that count. Nothing to do on POSIX.
    void raise_members_qos(std::uint32_t& processes_seen);
    void close() {
        job_.reset();
        keeper_.close();
    }

private:
    UniqueHandle<ProcessJobTraits> job_;
    JobChild keeper_;
};

// The read end of the child's output pipe.
class OutputPipe {
public:
    static constexpr std::size_t kReadSize = 8192;

    OutputPipe() = default;
    explicit OutputPipe(FileHandle pipe) : pipe_(std::move(pipe)) {}

    [[nodiscard]] bool empty() const { return !pipe_.valid(); }
    // Appends what the pipe holds now, in reads of at most kReadSize bytes, without waiting, and
    // stops after `limit` bytes so that a child writing without pause cannot hold the caller.
    // False once every writer has closed its end and nothing is left (or the pipe failed).
    bool read_available(std::string& out, std::size_t limit);
    // Waits up to `most` for output to read; false when none came or the pipe has reached its end.
    bool wait_for_output(std::chrono::milliseconds most);
    // Appends everything until every writer has closed its end, until `limit` has passed, or
    // until `most` bytes have been appended.
    void read_to_end(std::string& out, std::chrono::milliseconds limit, std::size_t most);
    void close() { pipe_.reset(); }

private:
    FileHandle pipe_;
};

enum class JobStartResult { started, pipe_failed, start_failed };

struct JobStart {
    JobStartResult result = JobStartResult::start_failed;
    JobChild process;
    ProcessJob job;  // empty when there is no job (see joined_job)
    OutputPipe output;
    bool joined_job = false;
    bool high_qos_set = false;         // whether the child was kept out of power throttling
    unsigned long high_qos_error = 0;  // the system's error number when not
};

// Starts the command inside a new job, raised out of power throttling. On Windows it is created
// suspended and resumed once it is in the job, so that none of its children escapes it.
JobStart start_in_job(const ProcessCommand& command);

}  // namespace vorn
