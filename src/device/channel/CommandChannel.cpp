/*
 * Turns request and reply byte spans into fixed-size reports exchanged over one HidInterface, and
 * builds the device commands on top of that. Exchange pairs one write with its reply under the
 * exchange lock. RunReport adds the optional command lock and the status check. ReadChunked and
 * WriteChunked split a transfer into one RunReport per piece at consecutive addresses.
 * StreamLightFrame takes the light lock and only tries the exchange lock, so it drops a chunk
 * rather than wait. The open flag, busy count, wireless flag, block size and time-outs are atomics
 * read at each call, so other threads can change them.
 */
#include "device/channel/CommandChannel.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/Platform.h"

namespace {

// Only this many leading bytes of each report reach the diagnostic log.
constexpr std::size_t kDiagnosticBytes = 32;
constexpr std::uint32_t kAddressSpace = 0x10000;  // the address field is 16 bits

// Counts a full exchange as under way for its whole duration.
class BusyGuard {
public:
    // Holds a reference to the channel's counter. Copying is deleted so each guard decrements it
    // exactly once, on every return path of Exchange, including the early ones.
    explicit BusyGuard(std::atomic<int>& busy) : m_busy(busy) { ++m_busy; }
    ~BusyGuard() { --m_busy; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    std::atomic<int>& m_busy;
};

// A request longer than a report is cut to the report size; ToReport never fails, so any span is
// accepted.
Report ToReport(std::span<const std::uint8_t> request) {
    Report report{};  // a shorter request goes out zero-padded
    std::copy_n(request.begin(), std::min(request.size(), report.size()), report.begin());
    return report;
}

void WriteDiagnostic(std::string_view label, const Report& report) {
    DebugOutput(std::string(label) + " " + HexGroups(std::span(report).first(kDiagnosticBytes)) +
                "\n");
}

// The sum is at least 32 bits wide and cannot wrap. Base 0xFFF0 with 16 bytes ends exactly at
// 0x10000 and passes; with 17 bytes it is refused. An empty length passes for any base.
bool FitsAddressSpace(std::uint32_t base, std::size_t length) {
    if (base + length <= kAddressSpace) return true;
    DebugOutput("CommandChannel: transfer beyond the 16-bit address space refused\n");
    return false;
}

// "command 0x05, length 4, address 0x0040"
std::string HeaderText(const Report& report) {
    // The longest output is 40 characters plus the terminator, and snprintf cuts rather than
    // overruns.
    char text[48];
    std::snprintf(text, sizeof text, "command 0x%02x, length %u, address 0x%04x",
                  unsigned{report[Offset::CommandCode]}, unsigned{report[Offset::Length]},
                  unsigned{GetLe16(report, Offset::Address)});
    return text;
}

void DefaultSleep(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
}

}  // namespace

// The default HidInterface constructor picks the standard backends; sleeping really blocks the
// thread until SetSleepFunction replaces it.
CCommandChannel::CCommandChannel() : m_sleep(DefaultSleep) {}

CCommandChannel::CCommandChannel(std::vector<std::shared_ptr<IHidBackend>> backends)
    : m_interface(std::move(backends)), m_sleep(DefaultSleep) {}

// Close aborts any read or write still running and waits for it, so the interface goes away only
// after in-flight I/O has left.
CCommandChannel::~CCommandChannel() {
    Close();
}

bool CCommandChannel::Open(const std::string& path) {
    // Waits for any exchange in flight on the old connection before reopening, so no reply is read
    // across the switch. The open flag is cleared first, so callers arriving meanwhile stop at
    // IsOpen.
    const std::scoped_lock exchange(m_exchangeLock);
    m_open.store(false);
    // Asks for read and write, reads and writes that can time out and abort, and no read-only
    // sharing. OpenInterface closes any previous connection itself.
    if (!m_interface.OpenInterface(path, true, true, true, false)) return false;
    m_open.store(true);
    return true;
}

void CCommandChannel::Close() {
    // Not under the exchange lock: closing must cut short a read that holds it.
    m_open.store(false);
    // Aborts a read blocked in another thread and waits for it to leave, which lets that thread
    // release the exchange lock it holds.
    m_interface.CloseInterface();
}

void CCommandChannel::SetTimeouts(const ChannelTimeouts& timeouts) {
    m_wiredTimeoutMs.store(timeouts.wiredMs);
    m_wirelessTimeoutMs.store(timeouts.wirelessMs);
    m_quickTimeoutMs.store(timeouts.quickMs);
}

void CCommandChannel::SetSleepFunction(SleepFunction sleep) {
    // Calling an empty std::function throws, so an empty one is replaced with DefaultSleep.
    m_sleep = sleep ? std::move(sleep) : SleepFunction(DefaultSleep);
}

bool CCommandChannel::SetBlockSize(std::uint16_t size) {
    // A size above kMaxBlockSize is refused and the stored size stays as it was. Zero is accepted;
    // the key block commands then send nothing and return kResultOk.
    if (size > kMaxBlockSize) return false;
    m_blockSize.store(size);
    return true;
}

int CCommandChannel::FullTimeoutMs() const {
    // Decided per call, so switching wireless mode affects the next exchange, not one already
    // waiting.
    return WirelessMode() ? m_wirelessTimeoutMs.load() : m_wiredTimeoutMs.load();
}

// Success needs the whole report written; a short count is treated like a failed write.
bool CCommandChannel::WriteRequest(const Report& request, int timeoutMs) {
    std::size_t written = 0;
    return m_interface.WriteReport(request.size(), request.data(), timeoutMs, written) &&
           written == request.size();
}

int CCommandChannel::ReadReply(Report& reply, int timeoutMs) {
    std::size_t read = 0;
    // A failed read and a short one both give kResultNoReply, so callers cannot tell them apart,
    // and a short reply is never used.
    if (!m_interface.ReadReport(reply.size(), reply.data(), timeoutMs, read)) return kResultNoReply;
    if (read < reply.size()) {
        DebugOutput("CommandChannel: reply of " + std::to_string(read) + " bytes refused\n");
        return kResultNoReply;
    }
    return kResultOk;
}

int CCommandChannel::Exchange(std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> reply) {
    // Counted before the open check and before waiting for the exchange lock. A light frame
    // therefore sees IsBusy() while this exchange is still queued, and gives way.
    const BusyGuard busy(m_busy);
    if (!IsOpen()) return kResultNoReply;
    const Report report = ToReport(request);
    // Logged before the lock is taken, so with several callers the log lines need not follow the
    // order of reports on the wire.
    WriteDiagnostic("命令", report);

    Report answer{};
    int result = kResultNoReply;
    {
        // Held from the write through the reads, so no other exchange takes our reply.
        const std::scoped_lock exchange(m_exchangeLock);
        // Read once and used for the write and both reads.
        const int timeoutMs = FullTimeoutMs();
        // Returns without logging a reply; the scoped lock is released on return.
        if (!WriteRequest(report, timeoutMs)) return kResultWriteFailed;
        result = ReadReply(answer, timeoutMs);
        // A late reply to an earlier, timed-out request may be queued first; if this one
        // does not echo our command, the answer is the next report.
        if (result == kResultOk && answer[Offset::CommandCode] != report[Offset::CommandCode]) {
            // Only one stale reply is skipped. A request with code 0x05 answered first by 0x03 and
            // then by 0x05 succeeds; 0x03 followed by 0x04 is refused.
            result = ReadReply(answer, timeoutMs);
            if (result == kResultOk && answer[Offset::CommandCode] != report[Offset::CommandCode]) {
                DebugOutput("CommandChannel: two replies to another command, refused\n");
                result = kResultNoReply;
            }
        }
    }
    // Logged after the lock is released, and logged even when the read failed.
    WriteDiagnostic("返回", answer);
    // The caller's buffer is untouched on any failure; a shorter buffer gets only the leading
    // bytes.
    if (result == kResultOk)
        std::copy_n(answer.begin(), std::min(reply.size(), answer.size()), reply.begin());
    return result;
}

int CCommandChannel::ExchangeQuick(std::span<const std::uint8_t> request,
                                   std::span<std::uint8_t> reply) {
    // No busy count or diagnostics here. StreamLightFrame calls this while already holding the
    // exchange lock, which the recursive mutex lets the same thread take again.
    if (!IsOpen()) return kResultNoReply;
    const Report report = ToReport(request);
    Report answer{};
    int result = kResultNoReply;
    {
        const std::scoped_lock exchange(m_exchangeLock);
        // Always the light time-out, whether or not wireless mode is on.
        const int timeoutMs = m_quickTimeoutMs.load();
        if (!WriteRequest(report, timeoutMs)) return kResultWriteFailed;
        result = ReadReply(answer, timeoutMs);
    }
    if (result == kResultOk)
        std::copy_n(answer.begin(), std::min(reply.size(), answer.size()), reply.begin());
    return result;
}

int CCommandChannel::RunReport(const Report& request, Report& reply, CommandLock lock) {
    int result = kResultNoReply;
    {
        // Deferred so that CommandLock::Skip runs the exchange without it. The lock covers this
        // one report only and is dropped before the status is examined.
        std::unique_lock command(m_commandLock, std::defer_lock);
        if (lock == CommandLock::Take) command.lock();
        result = Exchange(request, reply);
    }
    if (result != kResultOk) return result;
    // A transport success can still fail here: StatusResult maps the device's status byte, and any
    // result other than kResultOk is returned as is.
    if (const int status = StatusResult(reply[Offset::Status]); status != kResultOk) return status;
    // A reply is the echoed command and the status; some firmware leaves length and address
    // zero, so a difference there is only worth a line.
    if (reply[Offset::Length] != request[Offset::Length] ||
        GetLe16(reply, Offset::Address) != GetLe16(request, Offset::Address))
        DebugOutput("CommandChannel: reply with " + HeaderText(reply) + " to " +
                    HeaderText(request) + ", taken by command and status\n");
    return kResultOk;
}

int CCommandChannel::ReadChunked(Command command, std::uint16_t base,
                                 std::span<std::uint8_t> bytes) {
    // Checked before the range check, so a closed channel returns before FitsAddressSpace logs
    // anything.
    if (!IsOpen()) return kResultNoReply;
    if (!FitsAddressSpace(base, bytes.size())) return kResultNoReply;
    // With kChunkSize 56, 120 bytes from 0x0100 go out as 56 at 0x0100, 56 at 0x0138 and 8 at
    // 0x0170. Empty bytes send nothing and return kResultOk.
    for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkSize) {
        const std::size_t piece = std::min(kChunkSize, bytes.size() - offset);
        // FitsAddressSpace has kept base + offset below 0x10000, so the 16-bit cast keeps the
        // whole address.
        const Report request = BuildRequest(command, static_cast<std::uint8_t>(piece),
                                            static_cast<std::uint16_t>(base + offset));
        Report reply{};
        // The command lock is taken per report here. A failing chunk stops the read and leaves the
        // earlier chunks already copied into bytes.
        if (const int result = RunReport(request, reply, CommandLock::Take); result != kResultOk)
            return result;
        std::copy_n(reply.begin() + Offset::Data, piece, bytes.begin() + offset);
    }
    return kResultOk;
}

int CCommandChannel::WriteChunked(Command command, std::uint16_t base,
                                  std::span<const std::uint8_t> bytes, std::size_t pieceSize,
                                  CommandLock lock) {
    if (!IsOpen()) return kResultNoReply;
    if (!FitsAddressSpace(base, bytes.size())) return kResultNoReply;
    // pieceSize sets the stride. A failure part way returns at once, after the earlier pieces have
    // already been sent.
    for (std::size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
        const auto piece = bytes.subspan(offset, std::min(pieceSize, bytes.size() - offset));
        const Report request = BuildRequest(command, static_cast<std::uint8_t>(piece.size()),
                                            static_cast<std::uint16_t>(base + offset), piece);
        Report reply{};
        if (const int result = RunReport(request, reply, lock); result != kResultOk) return result;
    }
    return kResultOk;
}

int CCommandChannel::BeginTransfer() {
    if (!IsOpen()) return kResultNoReply;
    Report reply{};
    return RunReport(BuildRequest(Command::BeginTransfer, 0, 0), reply, CommandLock::Take);
}

int CCommandChannel::EndTransfer() {
    if (!IsOpen()) return kResultNoReply;
    // The device needs a moment after the last write before it closes the transfer.
    m_sleep(kEndTransferWait);
    Report reply{};
    return RunReport(BuildRequest(Command::EndTransfer, 0, 0), reply, CommandLock::Take);
}

int CCommandChannel::ReadDeviceInfo(DeviceInfoBlock& info) {
    // The block is taken as a span of bytes and read whole from address 0, in chunks.
    return ReadChunked(Command::ReadDeviceInfo, 0, info);
}

int CCommandChannel::ReadMemory(std::uint16_t address, std::span<std::uint8_t> bytes) {
    return ReadChunked(Command::ReadMemory, address, bytes);
}

int CCommandChannel::WriteMemory(std::uint16_t address, std::span<const std::uint8_t> bytes) {
    return WriteChunked(Command::WriteMemory, address, bytes);
}

int CCommandChannel::ReadKeyBlock(std::span<std::uint8_t> block) {
    // Only the first BlockSize() bytes are read; the rest of a longer block keeps its contents.
    const std::size_t size = BlockSize();
    if (block.size() < size) return kResultNoReply;
    return ReadChunked(Command::ReadKeyBlock, 0, block.first(size));
}

int CCommandChannel::WriteKeyBlock(std::span<const std::uint8_t> block, int page) {
    // The page is checked first, so a wrong page gives kResultInvalidPage even on a closed
    // channel.
    if (page != 0) return kResultInvalidPage;
    const std::size_t size = BlockSize();
    if (block.size() < size) return kResultNoReply;
    return WriteChunked(Command::WriteKeyBlock, 0, block.first(size));
}

int CCommandChannel::StreamLightFrame(std::span<const std::uint8_t> frame) {
    if (!IsOpen()) return kResultNoReply;
    // Returns success without sending, so callers streaming frames need no wireless check of their
    // own.
    if (WirelessMode()) return kResultOk;  // the wireless link has no room for frames
    // Frame addresses start at 0, so a frame longer than 0x10000 bytes is refused whole.
    if (!FitsAddressSpace(0, frame.size())) return kResultNoReply;
    for (std::size_t offset = 0; offset < frame.size(); offset += kChunkSize) {
        const auto piece = frame.subspan(offset, std::min(kChunkSize, frame.size() - offset));
        // Taken per chunk, so chunks of frames from different threads may interleave, but no two
        // light chunks are in flight together.
        const std::scoped_lock light(m_lightLock);
        // A frame never waits for a command: the next frame follows soon anyway.
        std::unique_lock exchange(m_exchangeLock, std::defer_lock);
        // Also drops the chunk when a full exchange has counted itself busy but has not yet taken
        // the exchange lock. The loop moves on to the next chunk, and the frame still returns
        // kResultOk.
        if (IsBusy() || !exchange.try_lock()) {
            DebugOutput("放弃灯光数据\n");
            continue;
        }
        const Report request =
            BuildRequest(Command::StreamLightFrame, static_cast<std::uint8_t>(piece.size()),
                         static_cast<std::uint16_t>(offset), piece);
        Report reply{};
        // ExchangeQuick takes the exchange lock again on this thread, which the recursive mutex
        // allows.
        if (const int result = ExchangeQuick(request, reply); result != kResultOk) return result;
        if (const int status = StatusResult(reply[Offset::Status]); status != kResultOk)
            return status;
    }
    return kResultOk;
}

int CCommandChannel::WriteMacroData(std::span<const std::uint8_t> image) {
    return WriteChunked(Command::WriteMacroData, 0, image);
}

int CCommandChannel::WriteShootData(std::span<const std::uint8_t> image) {
    constexpr std::size_t kShootPieceSize = 56;  // fixed by the device, whatever kChunkSize is
    // With CommandLock::Skip these writes can interleave with a command on another thread. The
    // exchange lock still pairs each report with its reply.
    return WriteChunked(Command::WriteShootData, 0, image, kShootPieceSize, CommandLock::Skip);
}

int CCommandChannel::ReadShort(std::uint8_t length, std::uint16_t address,
                               std::span<std::uint8_t> bytes) {
    // A length above kChunkSize or a bytes span shorter than length returns kResultNoReply before
    // any request is built.
    if (!IsOpen() || length > kChunkSize || bytes.size() < length) return kResultNoReply;
    Report reply{};
    const int result =
        RunReport(BuildRequest(Command::ReadShort, length, address), reply, CommandLock::Take);
    // Only the requested length is copied, and nothing on failure.
    if (result == kResultOk) std::copy_n(reply.begin() + Offset::Data, length, bytes.begin());
    return result;
}

int CCommandChannel::ReadPerKeyBytes(std::span<std::uint8_t> bytes) {
    // Integer division: with 3 bytes per key slot, a block size of 512 gives 170 bytes.
    const std::size_t size = BlockSize() / kKeySlotBytes;
    if (bytes.size() < size) return kResultNoReply;
    return ReadChunked(Command::ReadPerKeyBytes, 0, bytes.first(size));
}

bool CCommandChannel::QueryLink() {
    if (!IsOpen()) return false;
    Report reply{};
    // False on any failure, and for a reply whose first data byte is not kLinkUp.
    return RunReport(BuildRequest(Command::QueryLink, 0, 0), reply, CommandLock::Take) ==
               kResultOk &&
           reply[Offset::Data] == kLinkUp;
}
