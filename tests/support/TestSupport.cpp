/*
 * Implements the shared test helpers: temporary folders and environment variables that their
 * destructors undo, whole-file reads and writes, and waits that look at a condition again instead
 * of sleeping for a fixed time. Each deadline becomes a steady-clock time point once, so repeated
 * looks share one deadline and a change of the wall clock cannot stretch it. WaitUntil yields
 * between looks, CThreadMark reads the watched thread's scheduler state from /proc, WaitForExit
 * polls a process descriptor, and CFolderWatch sleeps in poll on inotify until the folder changes.
 * The two WaitUntil loops give the condition one last look when the deadline passes, so a
 * condition that turned true at the last moment still counts.
 */
#include "tests/support/TestSupport.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineIn(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

int MsLeft(Clock::time_point deadline) {
    // Rounds up, so a wait with under a millisecond left still sleeps rather than ending early:
    // 0.3 ms left gives 1, a passed deadline gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The scheduler state of one thread of this process ('R', 'S', ...); 0 once it is gone.
char ThreadState(pid_t thread) {
    // An unreadable file, as for a thread that is gone, leaves the line empty; rfind then gives
    // npos and the result is 0.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may hold anything; the state follows the last one.
    const auto close = line.rfind(')');
    // The state is the character two past the last ')', after the separating space: "1234 (a) b) S
    // 1" gives 'S' although the name holds a ')'.
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

}  // namespace

// ---- Folders, files and the environment ----

CTempFolder::CTempFolder() {
    // Under /tmp, not $TMPDIR: sockets below the folder need a short path.
    std::string pattern = "/tmp/tolmi-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and returns null on failure, which leaves m_path empty
    // as the header promises.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string CTempFolder::Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(m_path) / relative;
    // The throwing overload: a folder that cannot be made raises filesystem_error.
    std::filesystem::create_directories(file.parent_path());
    WriteText(file.string(), text);
    return file.string();
}

CScopedEnv::CScopedEnv(std::string name, const char* value)
    : CScopedEnv(std::move(name), value ? std::optional<std::string>(value) : std::nullopt) {}

CScopedEnv::CScopedEnv(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name)) {
    // The old value is copied into m_old before setenv or unsetenv change the environment that
    // getenv's pointer points into.
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

// Puts back what was there, not just removal: a variable that was absent is removed again, one
// that was set gets its old text back, so nested objects unwind in order.
CScopedEnv::~CScopedEnv() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::vector<std::pair<std::string, std::string>> XdgFolders(const std::string& root) {
    return {{"XDG_RUNTIME_DIR", root + "/run"},
            {"XDG_DATA_HOME", root + "/data"},
            {"XDG_CONFIG_HOME", root + "/config"}};
}

// m_root is declared before m_variables, so the root folder exists before the variables point
// below it, and the variables are restored before the folder is removed.
CTempEnvironment::CTempEnvironment() {
    for (const auto& [name, folder] : XdgFolders(m_root.Path()))
        m_variables.push_back(std::make_unique<CScopedEnv>(name, folder));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- Waiting ----

bool WaitUntil(const std::function<bool()>& done, int deadlineMs) {
    const auto deadline = DeadlineIn(deadlineMs);
    while (!done()) {
        if (Clock::now() >= deadline) return done();
        // Yields rather than sleeps, so a change made by another thread is seen soon after it
        // happens.
        std::this_thread::yield();
    }
    return true;
}

void CThreadMark::Here() {
    // Stores the kernel thread id, the number used under /proc/self/task, not a std::thread id.
    m_thread = static_cast<pid_t>(syscall(SYS_gettid));
}

bool CThreadMark::WaitUntilBlocked(int deadlineMs) const {
    const auto deadline = DeadlineIn(deadlineMs);
    // One deadline serves both stages: the wait for Here() and the state loop below both end near
    // the time computed above.
    if (!WaitUntil([this] { return m_thread.load() != 0; }, deadlineMs)) return false;
    for (;;) {
        const char state = ThreadState(m_thread);
        // 'S' is an interruptible sleep, the state of a thread blocked in poll, read or a
        // condition wait; 0, 'Z' or 'X' mean the thread ended and can never block.
        if (state == 'S') return true;
        if (state == 0 || state == 'Z' || state == 'X' || Clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
}

bool WaitForExit(pid_t pid, int deadlineMs) {
    // A process descriptor becomes readable when the process ends, which lets poll wait with a
    // deadline; it does not reap the child, so the caller's waitpid still works.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        // No process descriptors (before Linux 5.3): a wait without the safety net.
        siginfo_t info{};
        // WNOWAIT leaves the child unreaped as the header promises; this call blocks with no
        // deadline.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0;
    }
    const auto deadline = DeadlineIn(deadlineMs);
    pollfd ended{process, POLLIN, 0};
    int ready = 0;
    // A poll interrupted by a signal is restarted with the time left recomputed, so the deadline
    // still holds.
    do {
        ready = poll(&ended, 1, MsLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    close(process);
    // 1 means the descriptor became readable because the process ended; 0 means the deadline
    // passed.
    return ready == 1;
}

CFolderWatch::CFolderWatch(const std::string& folder)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // IN_NONBLOCK lets the read loop in WaitUntil drain the queued events and stop when none are
    // left, instead of blocking.
    if (m_fd >= 0)
        inotify_add_watch(m_fd, folder.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE);
}

CFolderWatch::~CFolderWatch() {
    if (m_fd >= 0) close(m_fd);
}

bool CFolderWatch::WaitUntil(const std::function<bool()>& done, int deadlineMs) {
    const auto deadline = DeadlineIn(deadlineMs);
    while (!done()) {
        const int left = MsLeft(deadline);
        if (left == 0) return done();
        pollfd changed{m_fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round to look at the condition and the time left
        // again.
        if (poll(&changed, 1, left) != 1) continue;
        alignas(inotify_event) char events[4096];
        // The events are only a sign that the folder changed, so they are read and dropped;
        // draining them keeps the next poll from waking at once for old ones.
        while (read(m_fd, events, sizeof events) > 0) {
        }
    }
    return true;
}
