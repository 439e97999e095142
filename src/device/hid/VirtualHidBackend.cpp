// Client side of the virtual HID bus: interfaces described by NAME.json files in the bus
// folder, each served over a SOCK_SEQPACKET socket, one report per message.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "device/hid/PolledHidConnection.h"
#include "device/hid/ReportDescriptor.h"
#include "device/hid/VirtualBusEntry.h"
#include "platform/Platform.h"

namespace {

// The first byte of every message says what the report is.
enum class MessageType : std::uint8_t {
    // Write's reports go out as OutputReport and SetOutputReport's as SetOutputReport. Only
    // InputReport messages are taken as input; any other first byte is skipped.
    OutputReport = 0x01,
    SetOutputReport = 0x02,
    InputReport = 0x03,
};
// One deadline covers every wait and retry of a single SetOutputReport call.
inline constexpr int kSetOutputReportTimeoutMs = 1000;

class CVirtualHidConnection : public CPolledHidConnection {
public:
    using CPolledHidConnection::CPolledHidConnection;

    // Blocks the caller up to the deadline with no abort event. An empty report is refused before
    // anything is sent.
    bool SetOutputReport(std::span<const std::uint8_t> report) override {
        if (report.empty()) return false;
        const CDeadline deadline(kSetOutputReportTimeoutMs);
        for (;;) {
            const WaitOutcome waited = WaitForDescriptor(Fd(), POLLOUT, nullptr, deadline);
            // A hung-up peer marks the connection gone, so DeviceGone reports it even though this
            // call only returns false.
            if (waited == WaitOutcome::HungUp) MarkGone();
            if (waited != WaitOutcome::Ready) return false;
            const Transfer sent = Send(MessageType::SetOutputReport, report);
            if (sent == Transfer::Gone) MarkGone();
            // Again means the socket had no room after all: poll once more against the same
            // deadline rather than a fresh time-out.
            if (sent != Transfer::Again) return sent == Transfer::Done;
        }
    }

protected:
    Transfer ReceiveOne(std::vector<std::uint8_t>& report) override {
        // The buffer is one byte longer than the largest report, to hold the type byte. On a
        // SOCK_SEQPACKET socket each recv takes one whole message, and any part beyond the buffer
        // is dropped.
        std::vector<std::uint8_t> message(kMaxReportBytes + 1);
        const ssize_t got = recv(Fd(), message.data(), message.size(), MSG_DONTWAIT);
        if (got == 0) return Transfer::Gone;  // the device closed its end: unplugged
        if (got < 0) return FailureOf(errno);
        // A message holding only the type byte carries no report id, and messages of other types
        // are not input; both come back as Skipped rather than as a failure.
        if (got < 2 || message[0] != static_cast<std::uint8_t>(MessageType::InputReport))
            return Transfer::Skipped;
        // Drops the type byte, leaving the report id first as ReceiveOne promises.
        report.assign(message.begin() + 1, message.begin() + got);
        return Transfer::Done;
    }

    Transfer SendOne(std::span<const std::uint8_t> report) override {
        return Send(MessageType::OutputReport, report);
    }

private:
    // A send that takes fewer bytes than the message counts as Failed. With MSG_NOSIGNAL a closed
    // peer makes send fail with an errno instead of raising SIGPIPE, and FailureOf turns that
    // errno into the outcome.
    Transfer Send(MessageType type, std::span<const std::uint8_t> report) {
        std::vector<std::uint8_t> message{static_cast<std::uint8_t>(type)};
        message.insert(message.end(), report.begin(), report.end());
        const ssize_t sent =
            send(Fd(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(message.size())) return Transfer::Done;
        return sent < 0 ? FailureOf(errno) : Transfer::Failed;
    }
};

// Connects to `socketFile` in `folder`; `error` is the errno of a failure. A path too long
// for sockaddr_un goes through the folder's descriptor in /proc instead.
CUniqueFd ConnectBusSocket(const std::string& folder, const std::string& socketFile, int& error) {
    error = 0;
    CUniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsValid()) {
        error = errno;
        return {};
    }
    CUniqueFd folderFd;
    std::string target = folder + "/" + socketFile;
    sockaddr_un address{};
    // sun_path needs room for the terminating zero, hence the >= test.
    if (target.size() >= sizeof address.sun_path) {
        folderFd.Reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.IsValid()) {
            error = errno;
            return {};
        }
        // The short /proc path reaches the same folder through folderFd, which stays open until
        // this function returns, after connect has run.
        target = "/proc/self/fd/" + std::to_string(folderFd.Get()) + "/" + socketFile;
        if (target.size() >= sizeof address.sun_path) {
            error = ENAMETOOLONG;
            return {};
        }
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, target.c_str(), target.size() + 1);
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        return {};
    }
    return fd;
}

class CVirtualHidBackend : public IHidBackend {
public:
    explicit CVirtualHidBackend(std::string folder) : m_folder(std::move(folder)) {}

    // Keeps only the paths and drops the plug ids; the result is whatever EnumeratePlugs returned.
    bool Enumerate(std::vector<std::string>& paths) override {
        std::vector<HidPluggedInterface> found;
        const bool listed = EnumeratePlugs(found);
        for (HidPluggedInterface& entry : found) paths.push_back(std::move(entry.path));
        return listed;
    }

    bool EnumeratePlugs(std::vector<HidPluggedInterface>& found) override {
        std::vector<std::string> names;
        // Only a folder that cannot be listed fails; names whose description does not read are
        // left out quietly.
        if (!ListVirtualBusNames(m_folder, names)) return false;
        for (const std::string& name : names)
            if (const auto entry = ReadVirtualBusEntry(m_folder, name))
                found.push_back({VirtualBusPath(*entry), entry->plugId});
        return true;
    }

    bool Owns(std::string_view path) const override { return path.starts_with(kVirtualPathPrefix); }

    std::unique_ptr<IHidConnection> Open(const std::string& path, bool read, bool write,
                                         std::string& error) override {
        HidOpenFailure failure;
        auto connection = OpenPlug(path, read, write, failure);
        error = std::move(failure.text);
        return connection;
    }

    // The read and write flags are not looked at: every connection opened here offers both Read
    // and Write.
    std::unique_ptr<IHidConnection> OpenPlug(const std::string& path, bool, bool,
                                             HidOpenFailure& failure) override {
        failure = {};
        const auto entry = Owns(path) ? ReadVirtualBusEntry(m_folder, NameOf(path)) : std::nullopt;
        // The path must match the description as it reads now, so a file whose ids changed since
        // enumeration no longer opens under the old path.
        if (!entry || VirtualBusPath(*entry) != path) {
            failure = {"virtual HID interface not present: " + path, true};
            return nullptr;
        }
        int error = 0;
        CUniqueFd fd = ConnectBusSocket(m_folder, entry->socket, error);
        if (!fd.IsValid()) {
            // A refused connection: the file of a server that ended without unplugging.
            failure = {
                "cannot connect to " + m_folder + "/" + entry->socket + ": " + std::strerror(error),
                ErrorMeansDeviceGone(error)};
            return nullptr;
        }
        // A server plugging the name in again may have replaced the socket after the
        // description was read: the connection then reached another plug than the one
        // read. Servers remove a description before they replace its socket.
        const auto after = ReadVirtualBusEntry(m_folder, NameOf(path));
        if (!after || after->plugId != entry->plugId) {
            failure = {"virtual HID interface plugged in again while opening: " + path, true};
            return nullptr;
        }
        // The connection gets the caps and plug id read before connecting, which the second read
        // has just matched.
        return std::make_unique<CVirtualHidConnection>(std::move(fd), entry->attributes,
                                                       entry->caps, entry->plugId);
    }

private:
    // NAME of "vhid:NAME#...".
    static std::string NameOf(std::string_view path) {
        // Callers check Owns first, so the prefix is there; a path with no '#' makes the whole
        // rest the name.
        const std::string_view rest = path.substr(kVirtualPathPrefix.size());
        return std::string(rest.substr(0, rest.find('#')));
    }

    std::string m_folder;
};

}  // namespace

std::shared_ptr<IHidBackend> MakeVirtualHidBackend(std::string folder) {
    // The backend caches nothing: every enumeration and every open reads the bus folder anew.
    return std::make_shared<CVirtualHidBackend>(std::move(folder));
}
