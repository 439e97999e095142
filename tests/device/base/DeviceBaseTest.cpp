// The device model's state: identity, counts and lists, light record packing, power
// view, and the device tables.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "DeviceTestSupport.h"
#include "device/TavrinUSBDevice.h"

namespace {

// A new device has no selected key (-1), light control and window activity set to 1, and sync
// light 0. Its counts are 0 and its profile path is empty. Loading, writing and downloading all
// return 0, and neither channel is open.
TEST(DeviceBase, StartsWithItsInitialValues) {
    CTavrinUSBDevice device;
    EXPECT_EQ(device.GetSelectedIndex(), -1);
    EXPECT_EQ(device.Light().GetLightControl(), 1);
    EXPECT_EQ(device.Light().GetWindowActive(), 1);
    EXPECT_EQ(device.Light().GetSyncLight(), 0);
    EXPECT_EQ(device.GetKeyCount(), 0);
    EXPECT_EQ(device.GetLedCount(), 0);
    EXPECT_EQ(device.GetProfilePath(), "");
    EXPECT_EQ(device.LoadProfile(), 0);
    EXPECT_EQ(device.WriteCurrentKeyTable(0), 0);
    EXPECT_EQ(device.WriteStateRecord(0, 0, 1, 1920, 1080), 0);
    EXPECT_EQ(device.DownloadMacros(), 0);
    EXPECT_FALSE(device.CommandChannel().IsOpen());
    EXPECT_FALSE(device.SyncChannel().IsOpen());
}

// SetLightInfo takes three 32-bit words and keeps their bytes from low to high. For example,
// 0x04030201 gives bytes 1, 2, 3, 4. Only 11 bytes are kept, so the top byte 0xFF of the third
// word is dropped and ToWords gives back 0x000B0A09.
TEST(DeviceBase, SetLightInfoPacksElevenBytes) {
    CTavrinUSBDevice device;
    device.SetLightInfo(0x04030201, 0x08070605, 0xFF0B0A09);
    const LightRecord::Bytes expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(device.GetLightRecord().ToBytes(), expected);  // bits 24..31 of word 2 unused
    const LightRecord r = device.GetLightRecord();
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.brightness, 2);
    EXPECT_EQ(r.speed, 3);
    EXPECT_EQ(r.direction, 4);
    EXPECT_EQ(r.multiColour, 5);
    EXPECT_EQ(r.red, 6);
    EXPECT_EQ(r.green, 7);
    EXPECT_EQ(r.blue, 8);
    EXPECT_EQ(r.ToWords(), (LightRecord::Words{0x04030201, 0x08070605, 0x000B0A09}));
}

// SetLedCount resizes the colour list and the effect list together and zeroes both.
TEST(DeviceBase, SetLedCountResizesAndZeroes) {
    CTavrinUSBDevice model;
    CLightEngine& device = model.Light();
    model.SetLedCount(8);
    EXPECT_EQ(device.GetLedColours().size(), 8u);
    EXPECT_EQ(device.GetEffectList().size(), 8u);
    for (int i = 0; i < 8; ++i) device.SetLedColour(i, 0xFF000000u + static_cast<unsigned>(i));
    EXPECT_EQ(device.GetLedColour(7), 0xFF000007u);

    model.SetLedCount(8);  // the same count still zeroes every colour
    EXPECT_EQ(device.GetLedColours(), std::vector<std::uint32_t>(8, 0));
    EXPECT_EQ(device.GetEffectList(), std::vector<LedEntry>(8));

    // Shrinking keeps the two lists the same length as the count.
    model.SetLedCount(3);
    EXPECT_EQ(model.GetLedCount(), 3);
    EXPECT_EQ(device.GetLedColours().size(), 3u);
    EXPECT_EQ(device.GetEffectList().size(), 3u);
    // A negative count is stored as 0 and leaves both lists empty.
    model.SetLedCount(-4);
    EXPECT_EQ(model.GetLedCount(), 0);
    EXPECT_TRUE(device.GetLedColours().empty());
}

// With 3 LEDs, every index outside 0..2 is ignored when setting and reads as 0, including negative
// and very large indices. Only index 2 changes below.
TEST(DeviceBase, LedColoursOutsideTheListAreIgnored) {
    CTavrinUSBDevice model;
    CLightEngine& device = model.Light();
    model.SetLedCount(3);
    for (int index : {-1, 3, 126, 1 << 30}) {
        device.SetLedColour(index, 0x12345678);
        EXPECT_EQ(device.GetLedColour(index), 0u) << index;
    }
    device.SetLedColour(2, 0x12345678);
    EXPECT_EQ(device.GetLedColours(), (std::vector<std::uint32_t>{0, 0, 0x12345678}));
}

// Row 3 of the device type table describes a mouse on its notification collection, with usage page
// 0x000C. The path set on top of the row is kept as given.
TEST(DeviceBase, IdentityGivesKindCodeAndSubKind) {
    CTavrinUSBDevice device;
    DeviceIdentity identity = DeviceIdentity::FromRow(kDeviceTypeRows[3]);
    identity.path = "vhid:mouse-col03#vid_0c45&pid_6656&mi_01&col03";
    device.SetIdentity(identity);
    EXPECT_EQ(device.GetKindCode(), kKindMouse);
    EXPECT_EQ(device.GetSubKind(), kSubKindNotification);
    EXPECT_EQ(device.GetIdentity().path, identity.path);
    EXPECT_EQ(device.GetIdentity().usagePage, 0x000C);
}

// SameDevice ignores path, connection state and collection number. It compares only vendor,
// product, kind and sub-kind.
TEST(DeviceTables, IdentitiesAreEqualByVendorProductKindAndSubKind) {
    DeviceIdentity a = DeviceIdentity::FromRow(kDeviceTypeRows[2]);
    DeviceIdentity b = a;
    b.path = "elsewhere";
    b.connected = 1;
    b.collectionNumber = 9;
    EXPECT_TRUE(a.SameDevice(b));
    EXPECT_FALSE(a.SameDevice(DeviceIdentity::FromRow(kDeviceTypeRows[3])));  // sub-kind
    EXPECT_FALSE(a.SameDevice(DeviceIdentity::FromRow(kDeviceTypeRows[0])));  // kind, ids
}

// FindKindPageRow needs the mouse's vendor and product ids with sub-kind 0 for mice. Sub-kind 255
// or zero ids give -1. The keyboard, pad and headset rows match with zero ids. KindPageRowForType
// maps type 2 to row 0, 0 to 1, 4 to 2 and 6 to 3, and any other type to -1.
TEST(DeviceTables, KindAndDevicePageRows) {
    EXPECT_EQ(FindKindPageRow(0x0C45, 0x6656, kKindMouse, 0), 0);
    EXPECT_EQ(FindKindPageRow(0x0C45, 0x6656, kKindWirelessMouse, 0), 0);  // 6 looks up as 2
    EXPECT_EQ(FindKindPageRow(0, 0, kKindKeyboard, 0), 1);
    EXPECT_EQ(FindKindPageRow(0, 0, kKindMousePad, 0), 2);
    EXPECT_EQ(FindKindPageRow(0, 0, kKindHeadset, 0), 3);
    EXPECT_EQ(FindKindPageRow(0x0C45, 0x6656, kKindMouse, 255), -1);
    EXPECT_EQ(FindKindPageRow(0, 0, kKindMouse, 0), -1);
    EXPECT_EQ(KindPageRowForType(2, 0), 0);
    EXPECT_EQ(KindPageRowForType(0, 0), 1);
    EXPECT_EQ(KindPageRowForType(4, 0), 2);
    EXPECT_EQ(KindPageRowForType(6, 0), 3);
    EXPECT_EQ(KindPageRowForType(99, 0), -1);

    EXPECT_EQ(kKindPageRows[0].kindName, "mouse");
    EXPECT_EQ(kKindPageRows[1].kindName, "keyboard");
    EXPECT_EQ(kKindPageRows[2].kindName, "MousePad");
    EXPECT_EQ(kKindPageRows[3].kindName, "HD");
    // The first two rows' device indices are swapped relative to the row order, while rows 2 and 3
    // match their positions.
    const int deviceIndex[] = {1, 0, 2, 3};
    for (std::size_t i = 0; i < kKindPageRowCount; ++i) {
        EXPECT_EQ(kKindPageRows[i].deviceIndex, deviceIndex[i]);
        EXPECT_EQ(kKindPageRows[i].entryLayout, "XML\\CustomControlXML\\DeviceOption.xml");
        EXPECT_EQ(kKindPageRows[i].tabGroup, "tab_header_device");
        EXPECT_EQ(kKindPageRows[i].powerContainer, "device_power_switch");
        EXPECT_EQ(kDevicePageRows[i].lightConfigStem, "velko_light");
        EXPECT_EQ(kDevicePageRows[i].powerState, 0);
        EXPECT_EQ(kDevicePageRows[i].spare, -1);
    }
    // The per-row LED and key counts.
    EXPECT_EQ(kDevicePageRows[0].ledCount, 8);
    EXPECT_EQ(kDevicePageRows[0].keyCount, 8);
    EXPECT_EQ(kDevicePageRows[1].ledCount, 126);
    EXPECT_EQ(kDevicePageRows[2].ledCount, 15);
    EXPECT_EQ(kDevicePageRows[2].keyCount, 0);
    EXPECT_EQ(kDevicePageRows[3].ledCount, 13);
    EXPECT_EQ(kDevicePageRows[3].pageLayout, "XML\\DeviceXml\\ve6533device.xml");
}

// Records each layout flag pushed to the view. Status pushes are accepted and dropped.
class CFakePowerView : public IDevicePowerView {
public:
    void ShowPowerLayout(int flag) override { flags.push_back(flag); }
    void ShowPowerStatus(std::span<const std::uint8_t>) override {}
    std::vector<int> flags;
};

// The state set without a view is stored. Attaching a view pushes the current state at once, here
// 3, and each later change is pushed as it happens.
TEST(DeviceBase, PowerStateReachesThePowerView) {
    CTavrinUSBDevice device;
    device.SetPowerState(3);  // no view yet
    CFakePowerView view;
    device.SetPowerView(&view);
    EXPECT_EQ(view.flags, (std::vector<int>{3}));
    device.SetPowerState(0);
    EXPECT_EQ(view.flags, (std::vector<int>{3, 0}));
    EXPECT_EQ(device.GetPowerState(), 0);
    device.SetPowerView(nullptr);  // a power panel without the view: nothing pushed
    device.SetPowerState(1);
    EXPECT_EQ(view.flags, (std::vector<int>{3, 0}));
    EXPECT_EQ(device.GetPowerView(), nullptr);
}

TEST(DeviceBase, SimpleStores) {
    CTavrinUSBDevice device;
    // A second SetKeyMap replaces the whole map rather than merging into it.
    device.SetKeyMap({{1, 2}, {3, 4}});
    device.SetKeyMap({{5, 6}});
    EXPECT_EQ(device.GetKeyMap(), (std::map<int, int>{{5, 6}}));
    device.SelectKey(7);
    EXPECT_EQ(device.GetSelectedIndex(), 7);
    device.SetDeviceIndex(3);
    EXPECT_EQ(device.GetDeviceIndex(), 3);
    device.SetKeyCount(126);
    EXPECT_EQ(device.GetKeyCount(), 126);
}

}  // namespace

// Whoever shows the light frames sleeps while none can come and is told when they may.
TEST(DeviceBase, FramesWantedListenerHearsOnlyChangesThatLetFramesCome) {
    // Starts with 8 LEDs, the page shown and the window active, so frames can come. The listener
    // is called only by a change that lets frames come again. Deactivating the window, turning the
    // synchronised effect on, or hiding the page never calls it, and neither does turning sync off
    // while the page is still hidden.
    CTavrinUSBDevice model;
    model.SetLedCount(8);
    CLightEngine& device = model.Light();
    device.SetPageShown(true);
    device.SetWindowActive(1);
    int calls = 0;
    device.SetFramesWantedListener([&] { ++calls; });
    struct Step {
        const char* what;
        std::function<void()> change;
        int callsAfter;
    };
    const Step steps[] = {
        {"window inactive", [&] { device.SetWindowActive(0); }, 0},
        {"window active again", [&] { device.SetWindowActive(1); }, 1},
        {"synchronised effect on", [&] { device.SetSyncLight(1); }, 1},
        {"page hidden meanwhile", [&] { device.SetPageShown(false); }, 1},
        {"synchronised effect off, page still hidden", [&] { device.SetSyncLight(0); }, 1},
        {"page shown", [&] { device.SetPageShown(true); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(calls, step.callsAfter);
    }
    // An empty listener clears it, after which the count stays at 2.
    device.SetFramesWantedListener({});
    device.SetWindowActive(1);
    EXPECT_EQ(calls, 2);
}

// The path operations read the device's kind name.
TEST(DeviceBase, ProfilePathsFollowTheKindName) {
    // XDG_DATA_HOME is pointed at a temporary folder only for this test. The profile folder is
    // built from it, the product folder and the kind name, and reading the path creates the
    // directory.
    const CTempFolder data;
    const CScopedEnv dataHome{"XDG_DATA_HOME", data.Path().c_str()};
    CTavrinUSBDevice device;
    device.SetKindName("mouse");
    EXPECT_EQ(device.GetProfileFolder(), data.Path() + "/TOLMI Q318 Driver/mouse/");
    EXPECT_TRUE(std::filesystem::is_directory(device.GetProfileFolder()));
    EXPECT_EQ(device.GetDefaultProfilePath(), device.GetDefaultDataFolder() + "mouse.Json");
}
