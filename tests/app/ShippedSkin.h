#pragma once
// Helpers for tests of the shipped skin: layouts built with the program's tag table, as
// the main window builds them, the program's registered messages, and main windows on a
// private virtual bus.
#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <string>

#include "app/AppMessages.h"
#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "device/hid/HidBackend.h"
#include "platform/Platform.h"
#include "ui/UILib.h"

class CTagCallback : public IDialogBuilderCallback {
public:
    explicit CTagCallback(CPaintManagerUI& pm) : m_pm(pm) {}
    std::unique_ptr<CControlUI> CreateControl(std::string_view tag) override {
        return CreateControlForTag(tag, m_pm);
    }

private:
    CPaintManagerUI& m_pm;
};

// Closes a main window inside the application's loop, which the window's end quits as
// it quits the program's: a quit left pending would end the next test's loops. The loop's
// exit code: 0 when the window's end quit it, -1 when the guard had to.
inline int CloseMainWindowLikeTheProgram(CMainWnd& window) {
    QTimer::singleShot(0, [&window] { window.Close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(5000);
    return QCoreApplication::exec();
}

// One layout of the shipped skin beside the test program.
inline std::unique_ptr<CControlUI> BuildShippedLayout(const std::string& layout,
                                                      CPaintManagerUI& pm, CTagCallback& callback) {
    CResourceManager& resources = CResourceManager::Instance();
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    auto root = CDialogBuilder().Create(layout, {}, &callback, &pm);
    resources.SetResourcePath(oldPath);
    return root;
}

// A main window that finds devices only on the virtual bus in `busFolder`, by its
// events (no udev, no periodic listing), and ignores the desktop's power events.
inline MainWndOptions VirtualBusWindowOptions(const std::string& busFolder) {
    MainWndOptions options;
    options.discovery.backends = {MakeVirtualHidBackend(busFolder)};
    options.discovery.busFolder = busFolder;
    options.discovery.useUdev = false;
    options.discovery.fallbackPollMs = 60000;
    options.watchSystemEvents = false;
    return options;
}

// The messages the program registers at start.
inline void RegisterProgramMessages() {
    RegisteredMessages& messages = AppMessages();
    messages.instance = RegisterWindowMessage(kProductName);
    messages.updateStatus = RegisterWindowMessage(kUpdateStatusMessageName);
    messages.lightAnnounce = RegisterWindowMessage(kLightAnnounceMessageName);
    messages.lightRequest = RegisterWindowMessage(kLightRequestMessageName);
}
