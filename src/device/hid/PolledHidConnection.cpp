/*
 * Waits with poll on a non-blocking descriptor, an abort event and a deadline. On top of that it
 * builds whole-report reads and writes from a subclass's single receive and send steps. Read and
 * Write turn each transfer outcome into a retry, success or failure. They mark the connection gone
 * when the device has left. Read drops reports whose id is not among this collection's input ids.
 */
#include "device/hid/PolledHidConnection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/Events.h"

CDeadline::CDeadline(int timeoutMs) {
    if (timeoutMs >= 0)
        m_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

int CDeadline::RemainingMs() const {
    // No deadline gives -1, which poll takes as no limit. Rounding up keeps 0.3 ms left from
    // becoming a zero wait that returns too early. Once the deadline is past, the result is 0 and
    // poll returns at once.
    if (!m_end) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*m_end - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

WaitOutcome WaitForDescriptor(int fd, short events, const CManualResetEvent* abort,
                              const CDeadline& deadline) {
    for (;;) {
        // Without an abort event, its slot holds fd -1, which poll ignores.
        pollfd fds[2] = {{fd, events, 0}, {abort ? abort->NativeHandle() : -1, POLLIN, 0}};
        const int rc = poll(fds, 2, deadline.RemainingMs());
        // A signal restarts the wait against the same deadline, so it never extends the time-out.
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return WaitOutcome::Failed;
        // Abort is checked first, so it wins even over data that is ready.
        if (fds[1].revents & POLLIN) return WaitOutcome::Aborted;
        if (rc == 0) return WaitOutcome::TimedOut;
        if (fds[0].revents & POLLNVAL) return WaitOutcome::Failed;
        // hidraw raises both when its device is removed; a socket its error or the close.
        if (fds[0].revents & (POLLHUP | POLLERR)) return WaitOutcome::HungUp;
        return WaitOutcome::Ready;
    }
}

CPolledHidConnection::CPolledHidConnection(CUniqueFd fd, HidAttributes attributes,
                                           HidCollectionCaps caps, std::string plugId)
    : m_fd(std::move(fd)),
      m_attributes(attributes),
      m_caps(std::move(caps)),
      m_plugId(std::move(plugId)) {}

CPolledHidConnection::Transfer CPolledHidConnection::FailureOf(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return Transfer::Again;
    return ErrorMeansDeviceGone(error) ? Transfer::Gone : Transfer::Failed;
}

std::size_t CPolledHidConnection::Read(std::span<std::uint8_t> buffer, int timeoutMs,
                                       const CManualResetEvent& abort) {
    if (buffer.empty()) return 0;
    // One deadline covers the whole loop, so time spent dropping other collections' reports counts
    // against the time-out.
    const CDeadline deadline(timeoutMs);
    std::vector<std::uint8_t> report;
    for (;;) {
        const WaitOutcome waited = WaitForDescriptor(Fd(), POLLIN, &abort, deadline);
        if (waited != WaitOutcome::Ready && waited != WaitOutcome::HungUp) return 0;
        // After a hang-up only what was queued before it can still come.
        const bool hungUp = waited == WaitOutcome::HungUp;
        switch (ReceiveOne(report)) {
            case Transfer::Done:
                if (BelongsHere(report)) return Store(report, buffer);
                break;
            case Transfer::Skipped:
                break;
            case Transfer::Again:
                // Readiness with nothing to read is retried, but after a hang-up it means the
                // queue is empty and the device gone.
                if (!hungUp) break;
                MarkGone();
                return 0;
            case Transfer::Failed:
                // A plain failure counts as the device going only when a hang-up came with it.
                if (hungUp) MarkGone();
                return 0;
            case Transfer::Gone:
                MarkGone();
                return 0;
        }
    }
}

bool CPolledHidConnection::Write(std::span<const std::uint8_t> report, int timeoutMs,
                                 const CManualResetEvent& abort) {
    if (report.empty()) return false;
    const CDeadline deadline(timeoutMs);
    for (;;) {
        const WaitOutcome waited = WaitForDescriptor(Fd(), POLLOUT, &abort, deadline);
        // On a write, a hang-up marks the device gone at once; abort, time-out and poll failure
        // just return false.
        if (waited == WaitOutcome::HungUp) MarkGone();
        if (waited != WaitOutcome::Ready) return false;
        switch (SendOne(report)) {
            case Transfer::Done:
                return true;
            // Would-block after POLLOUT waits again within the same deadline.
            case Transfer::Again:
                break;
            case Transfer::Skipped:
            case Transfer::Failed:
                return false;
            case Transfer::Gone:
                MarkGone();
                return false;
        }
    }
}

// hidraw hands every open descriptor the reports of all collections of the interface.
bool CPolledHidConnection::BelongsHere(std::span<const std::uint8_t> report) const {
    return !report.empty() &&
           std::ranges::find(m_caps.inputReportIds, report[0]) != m_caps.inputReportIds.end();
}

// Copies the report and zero-pads the rest of `buffer`. The count is what the device sent:
// counting the padding would let a short report pass for a whole one.
std::size_t CPolledHidConnection::Store(std::span<const std::uint8_t> report,
                                        std::span<std::uint8_t> buffer) {
    // Example: a 5-byte report into an 8-byte buffer copies 5 bytes, zeroes 3 and returns 5; a
    // 10-byte report into the same buffer is cut to 8.
    const std::size_t copied = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), copied, buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(copied), buffer.end(), 0);
    return copied;
}
