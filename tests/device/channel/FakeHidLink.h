#pragma once
// Stands where hidraw stands: each report the channel writes goes straight to a simulated
// device, whose replies queue up for the channel's reads. The real channel and the real
// device model run; only the wire is fake.
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid/HidBackend.h"
#include "platform/Events.h"
#include "sim/MouseSim.h"
#include "sim/SimDevice.h"

// Time on the wire is the link's own clock. A read that would wait for its time-out or
// for a delayed reply moves that clock on instead of sleeping: the channel writes each
// request and reads its reply under one lock, so nothing else can arrive meanwhile.
// While replies are held, time stands still and reads wait on the real clock, with their
// time-out as a safety net, for the test to release them. One read at a time, as the
// channel's lock makes it.
class CFakeHidLink : public IHidBackend {
public:
    static constexpr std::string_view kPath = "fake:mouse#vid_0c45&pid_6656&mi_01&col04";

    explicit CFakeHidLink(CSimDevice& device) : m_wire(std::make_shared<Wire>()) {
        m_wire->device = &device;
    }

    bool Enumerate(std::vector<std::string>& paths) override {
        paths.emplace_back(kPath);
        return true;
    }
    bool Owns(std::string_view path) const override { return path == kPath; }
    std::unique_ptr<IHidConnection> Open(const std::string& path, bool, bool,
                                         std::string& error) override {
        if (path != kPath) {
            error = "no such fake interface";
            return nullptr;
        }
        return std::make_unique<Connection>(m_wire);
    }

    // Every later write fails, as on a stalled link.
    void FailWrites() {
        const std::scoped_lock lock(m_wire->mutex);
        m_wire->failWrites = true;
    }
    // Replies stay on the wire until ReleaseReplies().
    void HoldReplies() { SetHeld(true); }
    void ReleaseReplies() { SetHeld(false); }
    // The link's clock, from zero at construction.
    std::chrono::milliseconds Now() const {
        const std::scoped_lock lock(m_wire->mutex);
        return m_wire->now;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Wire {
        CSimDevice* device = nullptr;
        std::mutex mutex;
        CManualResetEvent changed;  // set on every change a waiting read must see
        std::chrono::milliseconds now{0};
        std::deque<std::pair<std::chrono::milliseconds, std::vector<std::uint8_t>>> replies;
        bool gone = false;
        bool failWrites = false;
        bool held = false;
    };

    void SetHeld(bool held) {
        const std::scoped_lock lock(m_wire->mutex);
        m_wire->held = held;
        m_wire->changed.Set();
    }

    class Connection : public IHidConnection {
    public:
        explicit Connection(std::shared_ptr<Wire> wire) : m_wire(std::move(wire)) {
            m_attributes.vendorId = kMouseVendorId;
            m_attributes.productId = kMouseProductId;
            m_caps.number = 4;
            m_caps.usagePage = 0xFF1C;
            m_caps.usage = 0x92;
            m_caps.inputReportIds = {kCommandReportId};
            m_caps.outputReportIds = {kCommandReportId};
            m_caps.numberedReports = true;
            m_caps.inputReportLength = kReportSize;
            m_caps.outputReportLength = kReportSize;
        }
        const HidAttributes& Attributes() const override { return m_attributes; }
        const HidCollectionCaps& Collection() const override { return m_caps; }

        // Returns the length the device sent, so a short reply shows as short.
        std::size_t Read(std::span<std::uint8_t> buffer, int timeoutMs,
                         const CManualResetEvent& abort) override {
            const auto realDeadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            std::unique_lock lock(m_wire->mutex);
            const auto deadline = m_wire->now + std::chrono::milliseconds(timeoutMs);
            for (;;) {
                if (m_wire->gone || abort.IsSet()) return 0;
                auto& replies = m_wire->replies;
                if (!m_wire->held) {
                    if (!replies.empty() && (timeoutMs < 0 || replies.front().first <= deadline)) {
                        m_wire->now = std::max(m_wire->now, replies.front().first);
                        const std::vector<std::uint8_t> reply = std::move(replies.front().second);
                        replies.pop_front();
                        std::fill(buffer.begin(), buffer.end(), 0);
                        const std::size_t size = std::min(reply.size(), buffer.size());
                        std::copy_n(reply.begin(), size, buffer.begin());
                        return size;
                    }
                    if (timeoutMs >= 0) {
                        m_wire->now = deadline;
                        return 0;
                    }
                }
                // Held, or an endless read of an empty wire: wait for a change or the abort.
                m_wire->changed.Reset();
                lock.unlock();
                const bool woken =
                    WaitForAny({&abort, &m_wire->changed}, MsLeft(timeoutMs, realDeadline)) >= 0;
                lock.lock();
                if (!woken) return 0;  // the time-out while held
            }
        }

        bool Write(std::span<const std::uint8_t> report, int, const CManualResetEvent&) override {
            const std::scoped_lock lock(m_wire->mutex);
            if (m_wire->gone || m_wire->failWrites) return false;
            SimResponse response = m_wire->device->Receive(report);
            if (response.unplug) m_wire->gone = true;
            const auto due = m_wire->now + response.delay;
            for (std::vector<std::uint8_t>& reply : response.replies)
                m_wire->replies.emplace_back(due, std::move(reply));
            m_wire->changed.Set();
            return true;
        }

        bool SetOutputReport(std::span<const std::uint8_t>) override { return false; }

    private:
        static int MsLeft(int timeoutMs, Clock::time_point deadline) {
            if (timeoutMs < 0) return -1;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }

        std::shared_ptr<Wire> m_wire;
        HidAttributes m_attributes;
        HidCollectionCaps m_caps;
    };

    std::shared_ptr<Wire> m_wire;
};
