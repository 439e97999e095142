#pragma once
// Helpers of the platform tests: a window that records its messages, on top of the
// helpers all tests share.
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Platform.h"
#include "platform/WindowMessages.h"
#include "tests/support/TestSupport.h"

struct ReceivedMessage {
    std::uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool onUiThread = false;
    std::chrono::steady_clock::time_point at;
};

// A window that records what it receives and answers with wParam + lParam.
class CRecordingTarget : public IMessageTarget {
public:
    CRecordingTarget() : m_window(RegisterMessageTarget(this)) {}
    ~CRecordingTarget() override { UnregisterMessageTarget(m_window); }

    WindowHandle Window() const { return m_window; }
    std::vector<ReceivedMessage> Received() const {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::size_t Count() const { return Received().size(); }
    // Runs on each message after it is recorded.
    void SetOnMessage(std::function<void(const ReceivedMessage&)> call) {
        m_onMessage = std::move(call);
    }

    LRESULT HandleMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        const ReceivedMessage received{msg, wParam, lParam, IsUiThread(),
                                       std::chrono::steady_clock::now()};
        {
            const std::lock_guard lock(m_mutex);
            m_received.push_back(received);
        }
        if (m_onMessage) m_onMessage(received);
        handled = true;
        return static_cast<LRESULT>(wParam) + lParam;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ReceivedMessage> m_received;
    std::function<void(const ReceivedMessage&)> m_onMessage;
    WindowHandle m_window;
};
