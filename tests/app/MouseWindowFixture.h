#pragma once
// The main window on a private virtual bus with the simulated mouse firmware plugged in
// and opened, as the window tests of the mouse page's panels need it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "sim/MouseFirmware.h"
#include "ui/UILib.h"

class MouseWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenWindowWithMouse(); }
    void TearDown() override { CloseWindow(); }

    // The window as the program makes it, then the mouse, which is open (its key table
    // read) when this returns.
    void OpenWindowWithMouse() {
        RegisterProgramMessages();
        CResourceManager::Instance().SetResourcePath(ProgramFolder() + "skin/");
        ASSERT_TRUE(CResourceManager::Instance().LoadResource("res.xml"));
        m_bus = std::make_unique<CVirtualBusServer>(m_root.Path() + "/vhid");
        m_window = MakeMainWindow(VirtualBusWindowOptions(m_root.Path() + "/vhid"));
        const std::uint32_t style = UIStyle::Popup | UIStyle::Visible | UIStyle::Caption;
        ASSERT_TRUE(m_window->Create(kNoWindow, kProductName, style, 0, 0, 0, 1000, 640));
        ASSERT_TRUE(RunEventsUntil([&] { return m_window->IsInitialised(); }));
        m_plug = PlugFirmwareMouse(*m_bus, m_firmware, "mouse");
        ASSERT_TRUE(m_plug.has_value());
        ASSERT_TRUE(RunEventsUntil([&] { return m_window->CurrentDevice() != nullptr; }));
        m_mouse = dynamic_cast<CTavrinMouseDevice*>(m_window->CurrentDevice());
        ASSERT_NE(m_mouse, nullptr);
        // Opened 500 ms after it attached: it then has its key table and key records.
        ASSERT_TRUE(RunEventsUntil([&] { return m_mouse->HasKeyTable(); }));
    }
    virtual std::unique_ptr<CMainWnd> MakeMainWindow(MainWndOptions options) {
        return std::make_unique<CMainWnd>(std::move(options));
    }
    void CloseWindow() {
        if (m_window && m_window->IsCreated()) {
            EXPECT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        }
        m_window.reset();
        m_bus.reset();
        CResourceManager::Instance().Release();
    }

public:  // the steps of a table act through these
    // A control of the current device's page; null when there is none.
    template <class T = CControlUI>
    T* Find(std::string_view name) {
        CControlUI* page = m_window->CurrentPage();
        return page == nullptr
                   ? nullptr
                   : dynamic_cast<T*>(m_window->GetPaintManager().FindSubControlByName(page, name));
    }

protected:
    CTempFolder m_root;
    CScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_root.Path() + "/run"};
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_root.Path() + "/config"};
    CScopedEnv m_data{"XDG_DATA_HOME", m_root.Path() + "/data"};
    CScopedEnv m_vhid{"TOLMI_VHID_DIR", m_root.Path() + "/vhid"};
    std::unique_ptr<CVirtualBusServer> m_bus;
    CMouseFirmware m_firmware;
    std::optional<PluggedMouse> m_plug;
    std::unique_ptr<CMainWnd> m_window;
    CTavrinMouseDevice* m_mouse = nullptr;
};
