// One selector entry, built from the skin's entry layout: its icons by kind, the sync
// visuals, activation, and its timers each running its device operation once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "app/DeviceOptionUI.h"
#include "device/TavrinUSBDevice.h"
#include "ui/UILib.h"

namespace {

// This path is resolved against the resource path that SetUp sets.
constexpr const char* kEntryLayout = "XML\\CustomControlXML\\DeviceOption.xml";

// Counts what the entry's timers ask of it.
class CCountingDevice : public CTavrinUSBDevice {
public:
    // Each override counts its call under the label that the timer cases use.
    void OpenDevice() override { ++calls["OpenDevice"]; }
    void ReadDeviceState() override { ++calls["ReadDeviceState"]; }
    void OnEntryTimer1003() override { ++calls["1003"]; }
    void OnEntryTimer1004() override { ++calls["1004"]; }
    void ReadPowerStatus() override { ++calls["ReadPowerStatus"]; }
    // The RunEventsUntil lambdas read this map through operator[], which inserts zero counts;
    // tests erase those entries before comparing.
    std::map<std::string, int> calls;
};

// A window with one row for entries; records the notifications it receives.
class CRowWindow : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "EntryRow"; }
    std::string GetSkinFile() override {
        return "<Window size=\"400,60\"><HorizontalLayout name=\"row\"/></Window>";
    }
    void Notify(TNotifyUI& msg) override {
        // Timer notifications are left out because entry timers fire repeatedly. Each other
        // notification is stored as type:sender name.
        if (msg.type != "timer") notified.push_back(msg.type + ":" + msg.sender->GetName());
        WindowImplBase::Notify(msg);
    }
    CContainerUI* Row() {
        return dynamic_cast<CContainerUI*>(GetPaintManager().FindControl("row"));
    }
    std::vector<std::string> notified;
};

class DeviceOptionTest : public testing::Test {
protected:
    // Points resources at the program's skin folder and loads the English strings that the
    // expected tooltips come from. TearDown restores the old path.
    void SetUp() override {
        CResourceManager& resources = CResourceManager::Instance();
        m_oldPath = resources.GetResourcePath();
        resources.SetResourcePath(ProgramFolder() + "skin/");
        resources.LoadLanguage("lan_en.xml");
    }
    void TearDown() override { CResourceManager::Instance().SetResourcePath(m_oldPath); }

    // Returns null when the layout's root is not a CDeviceOptionUI. Ownership is released only
    // after that check succeeds.
    static std::unique_ptr<CDeviceOptionUI> BuildEntry() {
        std::unique_ptr<CControlUI> root = CDialogBuilder().Create(kEntryLayout);
        if (dynamic_cast<CDeviceOptionUI*>(root.get()) == nullptr) return nullptr;
        return std::unique_ptr<CDeviceOptionUI>(static_cast<CDeviceOptionUI*>(root.release()));
    }
    // The entry, in a shown window, linked to a counting device.
    CDeviceOptionUI* EntryInWindow() {
        EXPECT_TRUE(m_window.Create(kNoWindow, "entry", UIStyle::Popup, 0, 0, 0, 400, 60));
        auto* entry = static_cast<CDeviceOptionUI*>(m_window.Row()->Add(BuildEntry()));
        entry->LinkDevice(&m_device);
        m_window.GetPaintManager().UpdateLayout();
        return entry;
    }

    std::string m_oldPath;
    CCountingDevice m_device;  // outlives the window and its entry
    CRowWindow m_window;
};

// A fresh entry uses the unknown-device icons and has a power page index of -1.
TEST_F(DeviceOptionTest, TheSkinEntryHasItsThreeControlsAndStartsAsAnUnknownDevice) {
    auto entry = BuildEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->SelectOption(), nullptr);
    ASSERT_NE(entry->SyncOption(), nullptr);
    ASSERT_NE(entry->NameLabel(), nullptr);
    EXPECT_EQ(entry->GetIcons().normal, "common/device_ico/unknow_device_normal.png");
    EXPECT_EQ(entry->GetIcons().selected, "common/device_ico/unknow_device_selected.png");
    EXPECT_EQ(entry->GetIcons().syncNormal, "common/device_ico/unknow_device_synchro_normal.png");
    EXPECT_EQ(entry->GetIcons().syncSelected,
              "common/device_ico/unknow_device_synchro_selected.png");
    EXPECT_EQ(entry->GetPowerPageIndex(), -1);
    EXPECT_TRUE(entry->IsEntryVisible());
}

// Kinds 4 and 7 share the headset icons, and kinds 6 and 0 fall back to unknown. For kind 3 the
// sub-kind picks the hard or soft mousepad icons. The disabled image reuses the normal one, and
// every icon file must exist under the skin folder.
TEST_F(DeviceOptionTest, KindSetsTheIconsAndTheNameTipAndEveryIconFileExists) {
    struct Case {
        int kind, subKind;
        const char* prefix;
        const char* tip;
    };
    for (const Case c :
         {Case{1, 0, "kb_device_", "Keyboard"}, Case{2, 0, "ms_device_", "Mouse"},
          Case{3, 0, "hard_mp_device_", "Mousepad"}, Case{3, 1, "soft_mp_device_", "Soft mousepad"},
          Case{4, 0, "hd_device_", "Headset"}, Case{7, 0, "hd_device_", "Headset"},
          Case{5, 0, "hub_device_", "Hub"}, Case{6, 0, "unknow_device_", "Unknown device"},
          Case{0, 0, "unknow_device_", "Unknown device"}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " sub-kind " << c.subKind);
        auto entry = BuildEntry();
        ASSERT_NE(entry, nullptr);
        entry->SetKind(c.kind, c.subKind);
        const std::string base = std::string("common/device_ico/") + c.prefix;
        COptionUI* option = entry->SelectOption();
        EXPECT_EQ(option->GetNormalImage(), base + "normal.png");
        EXPECT_EQ(option->GetDisabledImage(), base + "normal.png");
        EXPECT_EQ(option->GetSelectedImage(), base + "selected.png");
        EXPECT_EQ(option->GetToolTip(), c.tip);
        EXPECT_EQ(entry->GetKindCode(), c.kind);
        const DeviceIcons& icons = entry->GetIcons();
        for (const std::string& icon :
             {icons.normal, icons.selected, icons.syncNormal, icons.syncSelected})
            EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + "skin/" + icon)) << icon;
    }
}

TEST_F(DeviceOptionTest, AMousepadOfAnUnknownSubKindKeepsWhatTheEntryHad) {
    auto entry = BuildEntry();
    entry->SetKind(2, 0);
    // Sub-kind 2 of kind 3 is not recognised, so the kind code and icons stay as they were after
    // SetKind(2, 0).
    entry->SetKind(3, 2);
    EXPECT_EQ(entry->GetKindCode(), 2);
    EXPECT_EQ(entry->SelectOption()->GetNormalImage(), "common/device_ico/ms_device_normal.png");
}

TEST_F(DeviceOptionTest, SyncSelectionSwapsTheIconsBothWays) {
    auto entry = BuildEntry();
    entry->SetKind(2, 0);
    // Sync selection swaps both the normal and the selected image to the synchro versions;
    // clearing it restores the plain ones.
    entry->SetSyncSelected(true);
    EXPECT_TRUE(entry->IsSyncSelected());
    EXPECT_EQ(entry->SelectOption()->GetNormalImage(),
              "common/device_ico/ms_device_synchro_normal.png");
    EXPECT_EQ(entry->SelectOption()->GetSelectedImage(),
              "common/device_ico/ms_device_synchro_selected.png");
    entry->SetSyncSelected(false);
    EXPECT_FALSE(entry->IsSyncSelected());
    EXPECT_EQ(entry->SelectOption()->GetNormalImage(), "common/device_ico/ms_device_normal.png");
}

// A sync report's state read runs through the entry's timer 1002; an entry that is gone
// takes no more requests.
TEST_F(DeviceOptionTest, LinkingTakesTheDevicesStateReadsAndTheEntryLetsGoOfItWhenDeleted) {
    // The first half shows that a read-state request runs ReadDeviceState once, through the
    // entry's timer.
    CDeviceOptionUI* entry = EntryInWindow();
    EXPECT_EQ(entry->GetDevice(), &m_device);
    m_device.OnSyncUsage(kSyncUsageReadState);
    EXPECT_TRUE(RunEventsUntil([&] { return m_device.calls["ReadDeviceState"] == 1; }, 3000));

    CCountingDevice device;
    {
        // This entry is linked and then destroyed at the end of the scope, leaving the device with
        // no entry.
        auto other = BuildEntry();
        other->LinkDevice(&device);
        EXPECT_EQ(other->GetDevice(), &device);
    }
    std::vector<std::string> lines;  // UI thread only: the request is handled there
    SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
    device.OnSyncUsage(kSyncUsageReadState);
    const std::string dropped =
        "device sync: no selector entry in a window, timer 1002 not started\n";
    // Exactly one dropped-request line is expected, and the device records no calls at all.
    EXPECT_TRUE(RunEventsUntil([&] { return std::ranges::count(lines, dropped) == 1; }, 1000));
    // The sink is cleared so that nothing writes into lines after it goes out of scope.
    SetDebugSink({});
    EXPECT_TRUE(device.calls.empty());
}

// The window may destroy a device's page before its entry.
TEST_F(DeviceOptionTest, AnEntryOutlivingItsDeviceLetsGoWithoutTouchingIt) {
    // The device is freed while still linked, and the entry is destroyed afterwards.
    auto entry = BuildEntry();
    auto device = std::make_unique<CCountingDevice>();
    entry->LinkDevice(device.get());
    device.reset();
    entry.reset();  // a touch of the device would be a use after free (sanitizer builds)
}

TEST_F(DeviceOptionTest, ActivatingTheEntryOrClickingItsNameSelectsItAndReportsTheOption) {
    CDeviceOptionUI* entry = EntryInWindow();
    // Activate selects the entry and notifies the window under the select option's name,
    // device_select.
    EXPECT_TRUE(entry->Activate());
    EXPECT_TRUE(entry->IsSelected());
    EXPECT_EQ(m_window.notified, std::vector<std::string>{"selectchanged:device_select"});

    entry->Select(false);
    m_window.notified.clear();
    TEventUI up;
    up.type = UIEventType::ButtonUp;
    up.sender = entry->NameLabel();
    const UIRect name = entry->NameLabel()->GetPos();
    // The ButtonUp is placed at the centre of the name label's laid-out rectangle, so it falls
    // inside the label.
    up.mouse = {(name.left + name.right) / 2, (name.top + name.bottom) / 2};
    entry->NameLabel()->DoEvent(up);
    EXPECT_TRUE(entry->IsSelected());
    EXPECT_EQ(m_window.notified, std::vector<std::string>{"selectchanged:device_select"});

    // Activate refuses a hidden entry and returns false.
    entry->SetVisible(false);
    EXPECT_FALSE(entry->Activate());
    EXPECT_FALSE(entry->IsEntryVisible());
}

// Each handler stops its own timer first: one start, one call. Timers that re-arm do so
// only while the command channel is open, which it is not here.
TEST_F(DeviceOptionTest, EachEntryTimerRunsItsDeviceOperationOnce) {
    // A power state of 1 is needed for the power-status timer to call the device; with 0 it does
    // nothing. The preview repaint timer never calls the device.
    struct Case {
        unsigned timer;
        int powerState;
        const char* call;  // null: nothing runs
    };
    CDeviceOptionUI* entry = EntryInWindow();
    CPaintManagerUI& manager = m_window.GetPaintManager();
    for (const Case c :
         {Case{EntryTimer::OpenDevice, 0, "OpenDevice"},
          Case{EntryTimer::ReadDeviceState, 0, "ReadDeviceState"},
          Case{EntryTimer::Spare1003, 0, "1003"}, Case{EntryTimer::Spare1004, 0, "1004"},
          Case{EntryTimer::ReadPowerStatus, 1, "ReadPowerStatus"},
          Case{EntryTimer::ReadPowerStatus, 0, nullptr},
          Case{EntryTimer::RepaintPreview, 0, nullptr}}) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " power " << c.powerState);
        m_device.calls.clear();
        m_device.SetPowerState(c.powerState);
        // The entry owns the timer, with a 10 ms interval.
        ASSERT_TRUE(manager.SetTimer(entry, c.timer, 10));
        if (c.call != nullptr) {
            ASSERT_TRUE(RunEventsUntil([&] { return m_device.calls[c.call] == 1; }, 1000));
        }
        // After the first call, the extra ticks show that no second call follows.
        RunTicks(10, 6);  // the entry's 10 ms timer has had several more turns
        const std::map<std::string, int> expected = c.call != nullptr
                                                        ? std::map<std::string, int>{{c.call, 1}}
                                                        : std::map<std::string, int>{};
        // Drops the zero counts that operator[] inserted, so the map can be compared directly with
        // the expected one.
        std::erase_if(m_device.calls, [](const auto& call) { return call.second == 0; });
        EXPECT_EQ(m_device.calls, expected);
    }
}

}  // namespace
