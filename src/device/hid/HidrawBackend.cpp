/*
 * Lists and opens hidraw nodes as HID interface paths, one per top-level collection of each node,
 * built from the device root, the node name and the identity markers. Opening describes the node
 * again and rebuilds its path, so a node that no longer matches counts as gone. The opened
 * descriptor is non-blocking and wrapped in a polled connection. Its receive step puts back the id
 * byte that hidraw leaves out of unnumbered reports, so every report passed up starts with its id.
 */
#include "device/hid/HidrawBackend.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "device/hid/HidrawSysfs.h"
#include "device/hid/PolledHidConnection.h"
#include "device/hid/ReportDescriptor.h"

namespace {

class CHidrawConnection : public CPolledHidConnection {
public:
    using CPolledHidConnection::CPolledHidConnection;

    // A control SET_REPORT as on other systems; kernels or nodes without it take a write.
    bool SetOutputReport(std::span<const std::uint8_t> report) override {
        // An empty report has no id byte, so nothing is tried. The copy gives the ioctl a writable
        // buffer whose exact size HIDIOCSOUTPUT carries in its request number.
        if (report.empty()) return false;
        std::vector<std::uint8_t> copy(report.begin(), report.end());
        if (ioctl(Fd(), HIDIOCSOUTPUT(copy.size()), copy.data()) >= 0) return true;
        // ENOTTY or EINVAL mean this kernel or node has no output-report ioctl. Any other error is
        // not retried as a write; it only marks the device gone when the error says so.
        if (errno != ENOTTY && errno != EINVAL) {
            if (ErrorMeansDeviceGone(errno)) MarkGone();
            return false;
        }
        // Falls back to a plain write of the same bytes, id byte first; only a Gone outcome marks
        // the device.
        const Transfer sent = SendOne(report);
        if (sent == Transfer::Gone) MarkGone();
        return sent == Transfer::Done;
    }

protected:
    // hidraw leaves the id byte out of unnumbered reports; ours always start with one.
    Transfer ReceiveOne(std::vector<std::uint8_t>& report) override {
        const bool numbered = Collection().numberedReports;
        // The buffer starts zeroed, so for unnumbered reports byte 0 stays 0 as their id and the
        // read lands one byte in. Example: an unnumbered 8-byte report comes back as [0, b0..b7],
        // size 9; a numbered one is stored as read, with its own id at byte 0.
        report.assign(kMaxReportBytes, 0);
        std::uint8_t* data = report.data() + (numbered ? 0 : 1);
        const ssize_t got = read(Fd(), data, kMaxReportBytes - 1);
        if (got < 0) return FailureOf(errno);
        if (got == 0) return Transfer::Gone;  // nothing more will come
        report.resize(static_cast<std::size_t>(got) + (numbered ? 0 : 1));
        return Transfer::Done;
    }

    // hidraw takes the id byte first in any case, 0 for unnumbered reports.
    Transfer SendOne(std::span<const std::uint8_t> report) override {
        const ssize_t sent = write(Fd(), report.data(), report.size());
        // Only a write of every byte counts as sent; a short positive count is a plain failure,
        // not a retry.
        if (sent == static_cast<ssize_t>(report.size())) return Transfer::Done;
        return sent < 0 ? FailureOf(errno) : Transfer::Failed;
    }
};

CUniqueFd OpenNode(const std::string& node, int flags) {
    return CUniqueFd(open(node.c_str(), flags));
}

std::string OpenErrorText(const std::string& node, int error) {
    if (error == EACCES || error == EPERM)
        return "no permission to open " + node + "; install the udev rule " + kUdevRuleFile +
               " (see README)";
    return "cannot open " + node + ": " + std::strerror(error);
}

class CHidrawBackend : public IHidBackend {
public:
    CHidrawBackend(std::string sysRoot, std::string devRoot, HidNodeOpener opener)
        : m_sysRoot(std::move(sysRoot)),
          m_devRoot(std::move(devRoot)),
          m_opener(std::move(opener)) {}

    bool Enumerate(std::vector<std::string>& paths) override {
        std::vector<HidPluggedInterface> found;
        const bool listed = EnumeratePlugs(found);
        for (HidPluggedInterface& entry : found) paths.push_back(std::move(entry.path));
        return listed;
    }

    bool EnumeratePlugs(std::vector<HidPluggedInterface>& found) override {
        std::vector<std::string> names;
        if (!ListHidrawNames(m_sysRoot, names)) return false;
        // A node whose sysfs description cannot be read or parsed is left out without failing the
        // listing. A node with several collections gives one entry for each, all with the same
        // plug id.
        for (const std::string& name : names)
            if (const auto node = DescribeHidrawNode(m_sysRoot, name))
                for (const HidCollectionCaps& caps : node->collections)
                    found.push_back({PathOf(*node, caps), node->plugId});
        return true;
    }

    bool Owns(std::string_view path) const override {
        // A hidraw path is the node path followed by '#' and the markers; a bare node path without
        // '#' is refused.
        return path.starts_with(NodePrefix()) && path.find('#') != std::string_view::npos;
    }

    std::unique_ptr<IHidConnection> Open(const std::string& path, bool read, bool write,
                                         std::string& error) override {
        HidOpenFailure failure;
        auto connection = OpenPlug(path, read, write, failure);
        error = std::move(failure.text);
        return connection;
    }

    std::unique_ptr<IHidConnection> OpenPlug(const std::string& path, bool read, bool write,
                                             HidOpenFailure& failure) override;

private:
    std::string NodePrefix() const { return m_devRoot + "/hidraw"; }
    std::string PathOf(const HidrawNode& node, const HidCollectionCaps& caps) const {
        // Example: device root "/dev", node hidraw3, ids 0c45/6656, interface 1 and lone
        // collection 0 give "/dev/hidraw3#vid_0c45&pid_6656&mi_01".
        const HidPathIds ids{node.attributes.vendorId, node.attributes.productId,
                             node.interfaceNumber, caps.number};
        return m_devRoot + "/" + node.name + FormatDevicePathIds(ids);
    }

    std::string m_sysRoot;
    std::string m_devRoot;
    HidNodeOpener m_opener;
};

const HidCollectionCaps* FindCollection(const HidrawNode& node, std::uint32_t number) {
    for (const HidCollectionCaps& caps : node.collections)
        if (caps.number == number) return &caps;
    return nullptr;
}

std::unique_ptr<IHidConnection> CHidrawBackend::OpenPlug(const std::string& path, bool read,
                                                         bool write, HidOpenFailure& failure) {
    failure = {};
    if (!Owns(path)) {
        failure.text = "not a hidraw path: " + path;
        return nullptr;
    }
    const std::string nodePath = path.substr(0, path.find('#'));
    const auto node = DescribeHidrawNode(m_sysRoot, nodePath.substr(m_devRoot.size() + 1));
    const HidCollectionCaps* caps =
        node ? FindCollection(*node, ParseDevicePath(path).collectionNumber) : nullptr;
    // The path is rebuilt from what sysfs says now and compared whole. This catches a node that
    // has vanished, has lost that collection, or now carries other ids. Each of these is reported
    // as the interface gone, not as busy or denied.
    if (!caps || PathOf(*node, *caps) != path) {
        failure = {"HID interface not present: " + path, true};
        return nullptr;
    }
    // Asking for neither read nor write still opens read-only. O_NONBLOCK lets the polled
    // connection do its own waiting, with a time-out and an abort.
    const int access = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    CUniqueFd fd = m_opener(nodePath, access | O_NONBLOCK | O_CLOEXEC);
    if (!fd.IsValid()) {
        // errno is saved before the message is built, because building it allocates memory and may
        // change errno.
        const int error = errno;
        failure = {OpenErrorText(nodePath, error), ErrorMeansDeviceGone(error)};
        return nullptr;
    }
    return std::make_unique<CHidrawConnection>(std::move(fd), node->attributes, *caps,
                                               node->plugId);
}

}  // namespace

std::shared_ptr<IHidBackend> MakeHidrawBackend(std::string sysRoot, std::string devRoot,
                                               HidNodeOpener opener) {
    return std::make_shared<CHidrawBackend>(std::move(sysRoot), std::move(devRoot),
                                            std::move(opener));
}

std::shared_ptr<IHidBackend> MakeHidrawBackend(std::string sysRoot, std::string devRoot) {
    return MakeHidrawBackend(std::move(sysRoot), std::move(devRoot), OpenNode);
}
