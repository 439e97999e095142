/*
 * Connects the update page's backend interface to the configured server and to the system. Answers
 * and downloads go through the server's request and download functions under its policy. The
 * program's own installer is posted to the UI thread, which opens it through the shell while the
 * worker waits for that task or for stop. A firmware installer that starts with the ELF magic is
 * spawned directly, with its standard streams on /dev/null. A spawned child is reaped lazily: its
 * running check polls without blocking and forgets the pid once the child has ended.
 */
#include "update/UpdateBackend.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/Platform.h"
#include "platform/WindowMessages.h"

// The spawned installer inherits this process's environment as it is.
extern char** environ;

namespace {

constexpr std::array<char, 4> kElfMagic = {'\x7f', 'E', 'L', 'F'};

// Only the first four bytes are read, so a file that cannot be opened, or is shorter than the
// magic, counts as not native.
bool IsNativeProgram(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4> head{};
    return in.read(head.data(), head.size()) && head == kElfMagic;
}

// The child of a started installer; reaped once it has ended.
struct StartedProcess {
    std::mutex mutex;
    pid_t pid = -1;
    // waitpid with WNOHANG returns 0 while the child lives. Any other result, the pid once it has
    // ended or -1 on an error, clears pid, so later calls answer false without waiting on a pid
    // that may since have been reused.
    bool Running() {
        std::lock_guard lock(mutex);
        if (pid <= 0) return false;
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == 0) return true;
        pid = -1;
        return false;
    }
};

// The desktop asks the user before it runs anything; what it starts is not followed. Its
// handler is reached from the UI thread only.
InstallerStart HandToDesktop(const std::string& file, const CManualResetEvent& stop) {
    // Shared between this worker and the posted task so it outlives whichever finishes first;
    // cancelled tells a task that runs after the worker gave up not to open the file.
    struct Outcome {
        CManualResetEvent done;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> opened{false};
    };
    auto outcome = std::make_shared<Outcome>();
    const bool posted = UiPost([file, outcome] {
        // A window closed meanwhile hands nothing on.
        if (!outcome->cancelled) outcome->opened = ShellOpen(file);
        outcome->done.Set();
    });
    // A task that could not be posted never runs, so the installer counts as not started.
    if (!posted) return {};
    // The done event is second in the list, so any other result, such as stop, gives up the wait
    // and marks the task cancelled.
    if (WaitForAny({&stop, &outcome->done}, -1) != 1) {
        outcome->cancelled = true;
        return {};
    }
    // No running check is returned, so the page does not follow what the desktop starts.
    return {outcome->opened, nullptr};
}

}  // namespace

InstallerStart StartNativeProgram(const std::string& file) {
    // The magic is checked before the mode changes; S_IRWXU also removes every group and other
    // permission.
    if (!IsNativeProgram(file) || chmod(file.c_str(), S_IRWXU) != 0) return {};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return {};
    // Input reads from /dev/null, and output and error write to it.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    // None of the program's devices, sockets or files goes with it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // posix_spawn takes non-const argument strings, so the path is copied; the only argument is
    // the file itself.
    std::string path = file;
    std::array<char*, 2> argv = {path.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return {};
    // The pid lives in a shared object held by the returned check, so the check stays usable after
    // this returns.
    auto process = std::make_shared<StartedProcess>();
    process->pid = pid;
    return {true, [process] { return process->Running(); }};
}

CServerUpdateBackend::CServerUpdateBackend(std::optional<UpdateServer> server)
    : m_server(std::move(server)) {}

UpdateInfo CServerUpdateBackend::Request(const UpdateListEntry& entry,
                                         const CManualResetEvent& stop) {
    // The no-server name is what the check pass counts as a failure.
    if (!m_server) {
        UpdateInfo info;
        info.name = kNoLinkServerText;
        return info;
    }
    return RequestUpdateInfo(*m_server, MakeAppKey(entry), entry.version, entry.typeNumber != 0,
                             &stop);
}

DownloadResult CServerUpdateBackend::Download(const std::string& url, const std::string& file,
                                              const DownloadProgress& progress,
                                              const CManualResetEvent& stop) {
    if (!m_server) {
        // A total of 0 is the failure report the page expects, and the default result's outcome is
        // Refused.
        if (progress) progress(0, 0);
        return {};
    }
    return DownloadFile(url, file, progress, m_server->policy, &stop);
}

bool CServerUpdateBackend::MayHandOn(const DownloadResult& download) {
    // Without a server nothing may be handed on; otherwise the free function judges the download
    // against the server's settings.
    return m_server && ::MayHandOn(download, *m_server);
}

InstallerStart CServerUpdateBackend::StartInstaller(const std::string& file, bool programInstaller,
                                                    const CManualResetEvent& stop) {
    if (programInstaller) return HandToDesktop(file, stop);
    return StartNativeProgram(file);
}

CServerUpdateService::CServerUpdateService(std::optional<UpdateServer> server)
    : m_backend(std::move(server)) {}

UpdateAnswer CServerUpdateService::Ask(const UpdateListEntry& entry,
                                       const CManualResetEvent& stop) {
    const UpdateInfo info = m_backend.Request(entry, stop);
    return {info.name, info.status};
}
