// The device selector in a window shaped like the main window's selector row and device
// area, with the skin's entry and page layouts and devices that record OpenDevice. The
// end-to-end cases run discovery against the mouse simulator on a temporary bus.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <memory>
#include <optional>

#include "AppTestSupport.h"
#include "app/AppMessages.h"
#include "app/ControlRegistry.h"
#include "app/DeviceOptionUI.h"
#include "app/DeviceSelector.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/mouse/MousePageUI.h"
#include "sim/MouseSim.h"
#include "ui/UILib.h"

namespace {

// Entry indices are the rows of the kind pages built by BuildKindPages; the test asserts that they
// carry kind codes 2, 1, 3 and 7 in that order.
constexpr int kMouseEntry = 0;     // entries follow the kind page rows: mouse, keyboard,
constexpr int kKeyboardEntry = 1;  // mousepad, headset
constexpr int kMousePadEntry = 2;
constexpr int kHeadsetEntry = 3;
// Slot numbers as CDeviceSelector's slot table uses them; the mouse's command and notification
// interfaces occupy two separate slots.
constexpr int kKeyboardCommandSlot = 0;
constexpr int kMouseCommandSlot = 2;
constexpr int kMouseNotificationSlot = 3;

// A device model that records when OpenDevice ran.
template <class Kind>
class CRecordingDevice : public Kind {
public:
    // Only records the call count and the time on clock; the real open of the wrapped model does
    // not run, so no device traffic follows.
    void OpenDevice() override {
        ++openCount;
        openedAtMs = clock.elapsed();
    }
    int openCount = 0;
    // -1 means OpenDevice has not run yet.
    qint64 openedAtMs = -1;
    // Only the mouse's timer is started, in the fixture's SetUp, so only the mouse's openedAtMs
    // can be compared with other times.
    QElapsedTimer clock;  // started by the test
};
using CTestMouse = CRecordingDevice<CTavrinMouseDevice>;

// The selector row and device area of the main window; device tags make recording devices.
class CSelectorWindow : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "SelectorTest"; }
    // Reproduces the main window's named controls: device_select_layout for the entries,
    // device_power_switch and device_switch for the per-kind tabs, and No_device_Link as the
    // notice shown when no entry is visible.
    std::string GetSkinFile() override {
        return R"(<Window size="1000,560"><VerticalLayout>
            <HorizontalLayout height="64" inset="12,10,12,10" childpadding="8">
                <HorizontalLayout name="device_select_layout" childpadding="8"/>
                <TabLayout name="device_power_switch" width="180"/>
            </HorizontalLayout>
            <Container>
                <TabLayout name="device_switch"/>
                <VerticalLayout name="No_device_Link" bkcolor="#FF16181D"/>
            </Container>
        </VerticalLayout></Window>)";
    }
    // The four device tags build recording models so tests can see when OpenDevice runs; every
    // other tag goes to the shared tag factory.
    std::unique_ptr<CControlUI> CreateControl(std::string_view tag) override {
        if (tag == "TavrinMouseDevice")
            return std::make_unique<CMousePageUI>(std::make_unique<CTestMouse>());
        for (const std::string_view page :
             {"TavrinKeyboardDevice", "TavrinMousePadDevice", "TavrinVE6533Device"})
            if (tag == page)
                return std::make_unique<CDevicePageUI>(
                    std::make_unique<CRecordingDevice<CTavrinUSBDevice>>(), page);
        return CreateControlForTag(tag, GetPaintManager());
    }
    // wParam carries the slot index. Only the two device messages are marked handled; everything
    // else passes on.
    LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM, bool& handled) override {
        if (msg == AppMsg::DeviceArrived) selector.AttachSlot(static_cast<int>(wParam));
        if (msg == AppMsg::DeviceLeft) selector.DetachSlot(static_cast<int>(wParam));
        handled = msg == AppMsg::DeviceArrived || msg == AppMsg::DeviceLeft;
        return 0;
    }
    // Selection changes on the device_select option are passed to the selector before the base
    // class handles the notification.
    void Notify(TNotifyUI& msg) override {
        if (msg.type == "selectchanged" && msg.sender->GetName() == "device_select")
            selector.OnDeviceSelectChanged();
        WindowImplBase::Notify(msg);
    }

    CDeviceSelector selector;
};

// What the main window would do for the selector, counted.
struct HookCalls {
    int raised = 0;
    int childWindowsClosed = 0;
    bool captureRunning = false;
    int captureEnded = 0;
    // The selector's current device at the moment endCapture ran, which shows whether the capture
    // ended before or after the leaving device stopped being current.
    CTavrinUSBDevice* shownWhenCaptureEnded = nullptr;
    // -1 until the selector first reports a count of visible entries.
    int visibleEntries = -1;
};

class DeviceSelectorTest : public testing::Test {
protected:
    // Saves the resource path and the previous bus variable so TearDown can restore them, then
    // points the skin at the program's skin folder.
    void SetUp() override {
        CResourceManager& resources = CResourceManager::Instance();
        m_oldPath = resources.GetResourcePath();
        resources.SetResourcePath(ProgramFolder() + "skin/");
        const char* bus = std::getenv("TOLMI_VHID_DIR");
        m_oldBus = bus != nullptr ? std::optional<std::string>(bus) : std::nullopt;
        // Device channels find the virtual bus where the simulator plugs in.
        setenv("TOLMI_VHID_DIR", m_folder.Path().c_str(), 1);
        m_bus = std::make_unique<CVirtualBusServer>(m_folder.Path());

        // Creating the window loads the skin above, so the named containers exist before the hooks
        // are set and BuildKindPages fills them.
        ASSERT_TRUE(m_window.Create(kNoWindow, "selector", UIStyle::Popup, 0, 0, 0, 1000, 560));
        Selector().SetHooks({
            .showAndRaise = [this] { ++m_hooks.raised; },
            .closeChildWindows = [this] { ++m_hooks.childWindowsClosed; },
            .captureRunning = [this] { return m_hooks.captureRunning; },
            .endCapture =
                [this] {
                    ++m_hooks.captureEnded;
                    // Reads CurrentDevice inside the hook, so a test can check which device was
                    // still shown when the capture was ended.
                    m_hooks.shownWhenCaptureEnded = Selector().CurrentDevice();
                    m_hooks.captureRunning = false;
                },
            .visibleEntriesChanged = [this](int count) { m_hooks.visibleEntries = count; },
        });
        // Builds one entry, device page and power panel per kind in the window's containers;
        // Mouse() depends on this having created the mouse model.
        Selector().BuildKindPages(m_window.GetPaintManager(), m_window, m_window.GetHWND(), "");
        Mouse()->clock.start();
    }
    void TearDown() override {
        // Discovery is stopped before the bus server is destroyed, so its thread never scans a
        // folder that is being torn down.
        m_discovery.Stop();
        m_bus.reset();
        CResourceManager::Instance().SetResourcePath(m_oldPath);
        // Puts the variable back if it existed before; otherwise it is removed so later tests
        // start without it.
        if (m_oldBus)
            setenv("TOLMI_VHID_DIR", m_oldBus->c_str(), 1);
        else
            unsetenv("TOLMI_VHID_DIR");
    }

    CDeviceSelector& Selector() { return m_window.selector; }
    CDeviceOptionUI* Entry(int i) { return Selector().EntryAt(i); }
    // The first device registered for kind 2. at(0) throws if there is none, and the cast gives
    // nullptr if that device is not a recording mouse.
    CTestMouse* Mouse() { return dynamic_cast<CTestMouse*>(Selector().DevicesOfKind(2).at(0)); }
    CTabLayoutUI* Tabs(const char* name) {
        return dynamic_cast<CTabLayoutUI*>(m_window.GetPaintManager().FindControl(name));
    }
    bool NoticeShown() {
        return m_window.GetPaintManager().FindControl("No_device_Link")->IsVisible();
    }
    void StartDiscovery() {
        // Discovery reads only the virtual HID backend in the temporary folder, with udev turned
        // off.
        DiscoveryOptions options;
        options.backends = {MakeVirtualHidBackend(m_folder.Path())};
        options.busFolder = m_folder.Path();
        options.useUdev = false;
        // With the fallback scan a minute away, an entry appearing within a second proves a change
        // in the bus folder woke discovery.
        options.fallbackPollMs = 60000;  // only the bus folder's changes wake it
        ASSERT_TRUE(m_discovery.Start(Selector().DiscoveryThreadBody(options)));
    }
    void PlugMouse() {
        // The global PlugMouse is meant here, not this member function; it returns the plugged
        // interfaces' names and paths, or nothing on failure.
        m_mouse = ::PlugMouse(*m_bus, m_device, "mouse");
        ASSERT_TRUE(m_mouse.has_value());
    }
    void UnplugMouse() {
        m_bus->Unplug(m_mouse->commandName);
        m_bus->Unplug(m_mouse->notificationName);
    }
    // Visible entries as the discovery messages would leave them, without a device.
    void ShowEntries(std::initializer_list<int> entries, int selected) {
        // Shows each entry through the selector's own ShowEntry, selecting only `selected`, as the
        // arrival messages would, without opening any channel.
        for (int e : entries) Selector().ShowEntry(e, true, e == selected);
    }
    // The index of the first entry that is both visible and selected, or -1 if none is, e.g. once
    // every entry has been hidden.
    int SelectedEntry() {
        for (int i = 0; i < Selector().EntryCount(); ++i)
            if (Entry(i)->IsVisible() && Entry(i)->IsSelected()) return i;
        return -1;
    }

    // Declared first so the folder is created before, and removed after, everything that uses its
    // path.
    CTempFolder m_folder;
    std::string m_oldPath;
    std::optional<std::string> m_oldBus;
    std::unique_ptr<CVirtualBusServer> m_bus;
    CSimDevice m_device{PlainMouseConfig()};
    std::optional<PluggedMouse> m_mouse;
    // Declared before m_window so it is destroyed after the selector, whose hook lambdas capture
    // this and write to it.
    HookCalls m_hooks;
    CSelectorWindow m_window;
    // Declared last so it is destroyed first; TearDown also stops it explicitly.
    CWorkerThread m_discovery;
};

TEST_F(DeviceSelectorTest, EveryKindGetsAHiddenEntryAPageAndAPowerPanel) {
    // Kind codes expected for entries 0 to 3: mouse, keyboard, mouse pad, headset.
    const int kinds[] = {2, 1, 3, 7};
    ASSERT_EQ(Selector().EntryCount(), 4);
    ASSERT_EQ(Tabs("device_switch")->GetCount(), 4);
    EXPECT_EQ(Tabs("device_power_switch")->GetCount(), 4);
    EXPECT_EQ(Selector().PowerPanels().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CDeviceOptionUI* entry = Entry(i);
        EXPECT_FALSE(entry->IsVisible());
        EXPECT_EQ(entry->GetKindCode(), kinds[i]);
        // Each entry is tied to the device_switch page and power panel at its own index, so
        // selecting entry i can switch both tabs to i.
        EXPECT_EQ(Selector().PageOf(entry->GetDevice()), Tabs("device_switch")->GetItemAt(i));
        EXPECT_EQ(entry->GetBoundIndex(), i);
        EXPECT_EQ(entry->GetPowerPageIndex(), i);
        EXPECT_EQ(entry->SelectOption()->GetGroup(), "tab_header_device");
        EXPECT_FALSE(entry->SyncOption()->IsVisible());
        EXPECT_EQ(Selector().DevicesOfKind(kinds[i]).size(), 1u);
        EXPECT_EQ(entry->GetDevice()->GetPowerView(),
                  dynamic_cast<IDevicePowerView*>(Selector().PowerPanels()[i]));
        // No device's light page counts as shown until its entry is selected.
        EXPECT_FALSE(entry->GetDevice()->Light().IsPageShown());
    }
    EXPECT_EQ(Entry(kMouseEntry)->NameLabel()->GetRawText(), "mouse");
    EXPECT_EQ(Mouse()->GetIdentity().vendorId, 0x0C45);
    EXPECT_EQ(Mouse()->GetLedCount(), 8);
    EXPECT_EQ(Mouse()->GetKindName(), "mouse");
    // Kind code 6 shares the mouse's device list, which is how a second mouse kind shows on the
    // same page.
    EXPECT_EQ(Selector().DevicesOfKind(6), Selector().DevicesOfKind(2));
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Selector().CurrentDevice(), nullptr);
    EXPECT_EQ(Tabs("device_switch")->GetCurSel(), 0);
}

TEST_F(DeviceSelectorTest, PluggingTheMouseShowsSelectsRaisesAndOpensItHalfASecondLater) {
    StartDiscovery();
    QElapsedTimer clock;
    clock.start();
    PlugMouse();
    ASSERT_TRUE(RunEventsUntil([&] { return Entry(kMouseEntry)->IsVisible(); }));
    const qint64 shownAfter = clock.elapsed();
    const qint64 shownAt = Mouse()->clock.elapsed();
    // Records the plug-to-entry latency in the test report as well as asserting a bound on it.
    RecordProperty("plug_to_entry_shown_ms", static_cast<int>(shownAfter));
    EXPECT_LT(shownAfter, 1000);  // discovery's fallback look is a minute away

    EXPECT_TRUE(Entry(kMouseEntry)->IsSelected());
    EXPECT_EQ(Selector().CurrentDevice(), Mouse());
    EXPECT_EQ(Selector().CountVisibleEntries().count, 1);
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(Mouse()->CommandChannel().IsOpen());
    EXPECT_EQ(Mouse()->GetIdentity().path, m_mouse->commandPath);
    EXPECT_TRUE(Mouse()->Light().IsPageShown());
    EXPECT_GE(m_hooks.raised, 1);
    EXPECT_EQ(m_hooks.visibleEntries, 1);
    // The sync channel opens soon after the entry appears, but OpenDevice must not have run yet,
    // because it is delayed after the device is shown.
    ASSERT_TRUE(RunEventsUntil([&] { return Mouse()->SyncChannel().IsOpen(); }));
    EXPECT_EQ(Mouse()->openCount, 0);

    ASSERT_TRUE(RunEventsUntil([&] { return Mouse()->openCount == 1; }, 2000));
    // Measured on the mouse's own clock from the moment the entry appeared: the open comes about
    // half a second later, so at least 450 ms and less than 2000 ms.
    const qint64 openedAfterShown = Mouse()->openedAtMs - shownAt;
    EXPECT_GE(openedAfterShown, 450);
    EXPECT_LT(openedAfterShown, 2000);
}

TEST_F(DeviceSelectorTest, UnpluggingHidesTheEntryAndPluggingAgainReusesThePage) {
    StartDiscovery();
    PlugMouse();
    ASSERT_TRUE(RunEventsUntil([&] { return Mouse()->openCount == 1; }, 2000));
    CTestMouse* page = Mouse();

    // Both of the mouse's interfaces are removed so the selector sees it leave completely.
    UnplugMouse();
    ASSERT_TRUE(RunEventsUntil([&] { return !Entry(kMouseEntry)->IsVisible(); }));
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Selector().CurrentDevice(), nullptr);
    EXPECT_FALSE(Mouse()->CommandChannel().IsOpen());
    // The sync channel closes asynchronously, so this waits rather than checking at once.
    ASSERT_TRUE(RunEventsUntil([&] { return !Mouse()->SyncChannel().IsOpen(); }));
    // Closing child windows happens once, because the device that left was the one being shown.
    EXPECT_EQ(m_hooks.childWindowsClosed, 1);  // the shown device left
    EXPECT_EQ(m_hooks.visibleEntries, 0);
    EXPECT_FALSE(Mouse()->Light().IsPageShown());

    PlugMouse();
    ASSERT_TRUE(RunEventsUntil([&] { return Entry(kMouseEntry)->IsVisible(); }));
    // Plugging in again reuses the same model and page: the pointer is unchanged and no fifth tab
    // is added.
    EXPECT_EQ(Mouse(), page);
    EXPECT_EQ(Tabs("device_switch")->GetCount(), 4);
    EXPECT_TRUE(Entry(kMouseEntry)->IsSelected());
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(RunEventsUntil([&] { return Mouse()->openCount == 2; }, 2000));
}

// A mouse whose server dies in place leaves its files behind: nothing on the bus says it
// went. Its sync channel, reading all along, finds it gone; the entry hides and both
// channels close, and the mouse's next server shows it again.
TEST_F(DeviceSelectorTest, AMouseWhoseServerDiesInPlaceHidesAndComesBackWithTheNextServer) {
    StartDiscovery();
    PlugMouse();
    ASSERT_TRUE(RunEventsUntil([&] { return Mouse()->openCount == 1; }, 2000));
    ASSERT_TRUE(Mouse()->SyncChannel().IsOpen());

    // The server stops in place and leaves its files, so the folder shows no change; only the sync
    // channel's reads can notice the device is gone.
    m_bus->Abandon();
    ASSERT_TRUE(RunEventsUntil([&] { return !Entry(kMouseEntry)->IsVisible(); }));
    EXPECT_TRUE(NoticeShown());
    EXPECT_FALSE(Mouse()->CommandChannel().IsOpen());
    ASSERT_TRUE(RunEventsUntil([&] { return !Mouse()->SyncChannel().IsOpen(); }));
    // Both of the mouse's slots must be freed so that the next server's interfaces can be
    // connected to them again.
    EXPECT_TRUE(Selector().Slots().At(kMouseCommandSlot).IsFree());
    EXPECT_TRUE(Selector().Slots().At(kMouseNotificationSlot).IsFree());

    CSimDevice again(PlainMouseConfig());
    CVirtualBusServer restarted(m_folder.Path());
    // The pass count is taken before plugging so that SettleDiscovery waits for a pass that ran
    // after the new interfaces appeared.
    const std::uint64_t passes = Selector().Discovery()->PassCount();
    ASSERT_TRUE(::PlugMouse(restarted, again, "mouse").has_value());
    ASSERT_TRUE(SettleDiscovery(*Selector().Discovery(), passes, m_folder.Path()));
    ASSERT_TRUE(RunEventsUntil([&] { return Entry(kMouseEntry)->IsVisible(); }));
    EXPECT_TRUE(Entry(kMouseEntry)->IsSelected());
    EXPECT_TRUE(Mouse()->CommandChannel().IsOpen());
    // The open command channel must be on the new server's interface, the one whose plug id the
    // slot now holds.
    EXPECT_EQ(Mouse()->CommandChannel().Interface().PlugId(),
              Selector().Slots().At(kMouseCommandSlot).plugId);
    EXPECT_TRUE(RunEventsUntil(
        [&] { return Mouse()->openCount >= 2 && !Selector().HasPendingOpen(); }, 3000));
    m_discovery.Stop();  // before the server goes: its leaving is not part of this test
}

TEST_F(DeviceSelectorTest, AMouseInterfaceWithAnotherUsagePageShowsNothing) {
    StartDiscovery();
    // A mouse command interface that differs in its usage page and one byte of its report
    // descriptor; discovery must ignore it completely, even the raise hook.
    VirtualInterface foreign = MouseCommandInterface("foreign-col04");
    foreign.usagePage = 0xFF00;
    foreign.reportDescriptor[1] = 0x00;
    const std::uint64_t passes = Selector().Discovery()->PassCount();
    ASSERT_TRUE(m_bus->Plug(foreign, {}));
    // Waits for a finished discovery pass after the plug, so that "not visible" means the
    // interface was rejected, not that it was never scanned.
    ASSERT_TRUE(SettleDiscovery(*Selector().Discovery(), passes, m_folder.Path()));
    EXPECT_FALSE(Entry(kMouseEntry)->IsVisible());
    EXPECT_TRUE(NoticeShown());
    EXPECT_FALSE(Mouse()->CommandChannel().IsOpen());
    EXPECT_EQ(m_hooks.raised, 0);
}

TEST_F(DeviceSelectorTest, ADeviceWhoseChannelCannotOpenStaysHidden) {
    // The slot is connected by hand to a path no interface on this bus answers, so attaching it
    // fails to open the command channel and the entry stays hidden.
    Selector().Slots().Connect(kMouseCommandSlot, "vhid:gone#vid_0c45&pid_6656&mi_01&col04");
    Selector().AttachSlot(kMouseCommandSlot);
    EXPECT_FALSE(Entry(kMouseEntry)->IsVisible());
    EXPECT_FALSE(Mouse()->CommandChannel().IsOpen());
    EXPECT_TRUE(NoticeShown());
}

// A recording or key capture runs while the selector is disabled; when the device it runs
// on leaves, it must end (hook removed, recording stopped) while that device is still the
// current one. Other devices leaving, or nothing running, end nothing.
TEST_F(DeviceSelectorTest, TheShownDeviceLeavingDuringACaptureEndsTheCapture) {
    struct Case {
        bool running;
        int leavingSlot;
        int ended;
    };
    // A capture running on the leaving mouse is ended once; with no capture, or when the keyboard
    // leaves instead, nothing is ended.
    for (const Case c : {Case{true, kMouseCommandSlot, 1}, Case{false, kMouseCommandSlot, 0},
                         Case{true, kKeyboardCommandSlot, 0}}) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << " slot " << c.leavingSlot);
        ShowEntries({kMouseEntry, kKeyboardEntry}, kMouseEntry);
        // Each case starts with fresh counts and both entries shown with the mouse selected.
        m_hooks = {};
        m_hooks.captureRunning = c.running;
        Selector().DetachSlot(c.leavingSlot);
        EXPECT_EQ(m_hooks.captureEnded, c.ended);
        if (c.ended > 0) {
            // When the capture ended, the mouse was still the current device, so the capture ended
            // before the selection moved away.
            EXPECT_EQ(m_hooks.shownWhenCaptureEnded, Mouse());
        }
        const bool mouseLeft = c.leavingSlot == kMouseCommandSlot;
        EXPECT_EQ(Entry(kMouseEntry)->IsVisible(), !mouseLeft);
        // When the mouse leaves, the selection moves to the keyboard; when the keyboard leaves,
        // the mouse stays selected.
        EXPECT_EQ(SelectedEntry(), mouseLeft ? kKeyboardEntry : kMouseEntry);
        // Hides both entries again so the next case starts from the same state.
        for (int e : {kMouseEntry, kKeyboardEntry}) Selector().ShowEntry(e, false, false);
    }
}

TEST_F(DeviceSelectorTest, PreviousAndNextStepOverHiddenEntriesAndStopAtTheEnds) {
    ShowEntries({kMouseEntry, kMousePadEntry, kHeadsetEntry}, kMouseEntry);
    struct Step {
        bool next;
        int selected;
    };
    // Starting on entry 0, previous stays at 0; next skips the hidden keyboard entry (1) to reach
    // 2, then 3; one more next stays on 3; going back returns 2, then 0.
    for (const Step s :
         {Step{false, kMouseEntry}, Step{true, kMousePadEntry}, Step{true, kHeadsetEntry},
          Step{true, kHeadsetEntry}, Step{false, kMousePadEntry}, Step{false, kMouseEntry}}) {
        SCOPED_TRACE(testing::Message() << (s.next ? "next" : "previous") << " -> " << s.selected);
        s.next ? Selector().SelectNext() : Selector().SelectPrevious();
        EXPECT_EQ(SelectedEntry(), s.selected);
        // Every step must keep the selection, both tabs and the current device pointing at the
        // same index.
        EXPECT_EQ(Selector().CurrentSelection().position, s.selected);
        EXPECT_EQ(Tabs("device_switch")->GetCurSel(), s.selected);
        EXPECT_EQ(Tabs("device_power_switch")->GetCurSel(), s.selected);
        EXPECT_EQ(Selector().CurrentDevice(), Entry(s.selected)->GetDevice());
    }
}

TEST_F(DeviceSelectorTest, HidingTheSelectedEntrySelectsTheFirstOtherVisibleOne) {
    ShowEntries({kKeyboardEntry, kMousePadEntry, kHeadsetEntry}, kMousePadEntry);
    // Hiding an entry that is not selected leaves the selection and child windows alone.
    Selector().HideEntryOnDetach(kHeadsetEntry);  // not the selected one
    EXPECT_EQ(m_hooks.childWindowsClosed, 0);
    EXPECT_EQ(SelectedEntry(), kMousePadEntry);

    // Hiding the selected entry closes child windows and selects the first other visible entry,
    // the keyboard at 1, not the nearest one, the headset entry hidden just before.
    Selector().HideEntryOnDetach(kMousePadEntry);
    EXPECT_EQ(m_hooks.childWindowsClosed, 1);
    EXPECT_EQ(SelectedEntry(), kKeyboardEntry);
    EXPECT_EQ(Tabs("device_switch")->GetCurSel(), kKeyboardEntry);

    // Once no entry is left visible, nothing is selected, the notice shows and both tabs go back
    // to 0.
    Selector().HideEntryOnDetach(kKeyboardEntry);
    EXPECT_EQ(SelectedEntry(), -1);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Tabs("device_switch")->GetCurSel(), 0);
    EXPECT_EQ(Tabs("device_power_switch")->GetCurSel(), 0);
    EXPECT_EQ(m_hooks.visibleEntries, 0);
}

TEST_F(DeviceSelectorTest, ChoosingAnEntryShowsItsPageAndPowerPanel) {
    ShowEntries({kMouseEntry, kMousePadEntry}, kMouseEntry);
    // Activate reports true when the entry takes the selection.
    ASSERT_TRUE(Entry(kMousePadEntry)->Activate());  // as a click on its icon
    EXPECT_EQ(Selector().CurrentSelection().position, kMousePadEntry);
    // The selection records the entry's kind code, 3 for the mouse pad.
    EXPECT_EQ(Selector().CurrentSelection().kindCode, 3);
    EXPECT_EQ(Tabs("device_switch")->GetCurSel(), kMousePadEntry);
    EXPECT_EQ(Tabs("device_power_switch")->GetCurSel(), kMousePadEntry);
    EXPECT_TRUE(Tabs("device_power_switch")->IsVisible());
    EXPECT_FALSE(Entry(kMouseEntry)->IsSelected());
    // Only the selected device's light page counts as shown; switching away clears the mouse's.
    EXPECT_TRUE(Entry(kMousePadEntry)->GetDevice()->Light().IsPageShown());
    EXPECT_FALSE(Mouse()->Light().IsPageShown());
}

TEST_F(DeviceSelectorTest, OnlyOneSyncMarkedEntryClearsTheSyncMarks) {
    ShowEntries({kMouseEntry, kMousePadEntry}, kMouseEntry);
    Entry(kMouseEntry)->SetSyncSelected(true);
    Entry(kMousePadEntry)->SetSyncSelected(true);
    // Showing an entry again while two entries are marked leaves both marks in place.
    Selector().ShowEntry(kMouseEntry, true, false);
    EXPECT_TRUE(Entry(kMouseEntry)->IsSyncSelected());  // two marked: kept
    // Hiding the mouse pad leaves a single marked entry, and one marked entry on its own clears
    // every mark.
    Selector().ShowEntry(kMousePadEntry, false, false);
    EXPECT_FALSE(Entry(kMouseEntry)->IsSyncSelected());
    EXPECT_FALSE(Entry(kMousePadEntry)->IsSyncSelected());
}

// Messages dropped while the system slept leave slots and devices apart; a resume brings
// them together again.
TEST_F(DeviceSelectorTest, ReconcileAttachesWhatArrivedAndDetachesWhatLeftWhileSuspended) {
    // Discovery is not running here, so the slots are connected by hand, as if the arrival
    // messages had been lost.
    PlugMouse();
    Selector().Slots().Connect(kMouseCommandSlot, m_mouse->commandPath);
    Selector().Slots().Connect(kMouseNotificationSlot, m_mouse->notificationPath);
    // Reconcile opens channels for connected slots whose devices are closed, then shows and
    // selects their entries.
    Selector().Reconcile();
    EXPECT_TRUE(Mouse()->CommandChannel().IsOpen());
    EXPECT_TRUE(Mouse()->SyncChannel().IsOpen());
    EXPECT_TRUE(Entry(kMouseEntry)->IsVisible());
    EXPECT_TRUE(Entry(kMouseEntry)->IsSelected());
    EXPECT_TRUE(RunEventsUntil([&] { return Mouse()->openCount == 1; }, 2000));

    // A second pass with nothing changed leaves channels and entry as they are; the raise hook has
    // then run twice over the two passes.
    Selector().Reconcile();  // nothing to do twice
    EXPECT_EQ(m_hooks.raised, 2);

    UnplugMouse();
    // Freeing the slots by hand stands for lost leave messages; Reconcile then closes the channels
    // of devices whose slots are free and hides their entries.
    Selector().Slots().Free(kMouseCommandSlot);
    Selector().Slots().Free(kMouseNotificationSlot);
    Selector().Reconcile();
    EXPECT_FALSE(Mouse()->CommandChannel().IsOpen());
    EXPECT_FALSE(Mouse()->SyncChannel().IsOpen());
    EXPECT_FALSE(Entry(kMouseEntry)->IsVisible());
    EXPECT_TRUE(NoticeShown());
}

}  // namespace
