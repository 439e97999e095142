#pragma once
// Helpers every test program may use: temporary folders, environment variables, whole
// files, and waiting for something to happen without sleeping on the clock. The
// deadlines below are safety nets only; a passing test never reaches them.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kWaitDeadlineMs = 5000;

// ---- Folders, files and the environment ----

// A fresh folder under /tmp, removed with everything in it. Path() is empty when it
// could not be made.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }  // without a trailing slash
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    std::string operator/(const std::string& relative) const { return File(relative); }
    // Writes `text` to a file below the folder, making its folders; the file's path.
    std::string Write(const std::string& relative, const std::string& text) const;

private:
    std::string m_path;
};

// Sets an environment variable, or removes it (a null pointer or an empty optional), for
// the life of the object.
class CScopedEnv {
public:
    CScopedEnv(std::string name, const char* value);
    CScopedEnv(std::string name, const std::optional<std::string>& value);
    ~CScopedEnv();
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// The runtime, data and config folders of the program below `root`, with the variables
// that name them.
std::vector<std::pair<std::string, std::string>> XdgFolders(const std::string& root);

// Points the runtime, data and config folders at a fresh temporary folder for the life
// of the object.
class CTempEnvironment {
public:
    CTempEnvironment();
    const std::string& Root() const { return m_root.Path(); }

private:
    CTempFolder m_root;
    std::vector<std::unique_ptr<CScopedEnv>> m_variables;
};

// Whole files, byte for byte.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// ---- Waiting ----

// Runs the Qt event loop until `done` holds; returns done(). Between looks the loop
// sleeps until an event comes, waking each millisecond for what other threads change
// without one. Needs the application object.
bool RunUntil(const std::function<bool()>& done, int deadlineMs = kWaitDeadlineMs);
// Delivers what is queued for the event loop, then what those deliveries queued, a
// few levels deep, and the deferred deletes: for checks that something did not happen.
void RunPending();
// Runs the event loop until a reference timer of `intervalMs` has fired `ticks` times:
// timers of that interval under test have had their turns on the same loop by then.
void RunTicks(int intervalMs, int ticks);

// Waits, without an event loop, for a condition another thread makes true; yields
// between looks. Returns done().
bool WaitUntil(const std::function<bool()>& done, int deadlineMs = kWaitDeadlineMs);

// Marks the thread that runs some code, so that another thread can wait until it blocks
// in the kernel (in a poll, a read or a condition wait) instead of guessing how long
// it takes to get there.
class CThreadMark {
public:
    void Here();  // on the thread to be watched
    // Waits for Here(), then until that thread sleeps. False when the thread ended or
    // the deadline passed first.
    bool WaitUntilBlocked(int deadlineMs = kWaitDeadlineMs) const;

private:
    std::atomic<pid_t> m_thread{0};
};

// True once child process `pid` has ended, left for waitpid() to reap; false after the
// deadline.
bool WaitForExit(pid_t pid, int deadlineMs = kWaitDeadlineMs);

// Changes to the entries of one folder (inotify), watched from construction on, so that
// no change between a look and the wait is missed.
class CFolderWatch {
public:
    explicit CFolderWatch(const std::string& folder);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Waits until `done` holds, looking again after each change; returns done().
    bool WaitUntil(const std::function<bool()>& done, int deadlineMs = kWaitDeadlineMs);

private:
    int m_fd = -1;
};
