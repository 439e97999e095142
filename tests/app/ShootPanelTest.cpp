// The recoil panel of the mouse page in the main window, against the simulated mouse
// firmware on a private bus: bullets edited through the panel's controls reach the gun
// files at once and the mouse as the exact shoot image on save; values are clamped to
// what the mouse takes; a toggled direction is stored; import and export copy whole
// files and refuse what is no pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/FileDialogs.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "device/channel/ProtocolTable.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "device/tables/DeviceKinds.h"
#include "pages/DevicePageUI.h"
#include "panels/shoot/ShootControlUI.h"
#include "profile/JsonFile.h"
#include "sim/MouseFirmware.h"
#include "tests/support/HexBytes.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"

namespace {

namespace fs = std::filesystem;
namespace Name = ShootPanelName;
using Bytes = std::vector<std::uint8_t>;

// Fixture for the recoil panel: on top of the mouse window it finds the panel, answers every
// message box and file dialog from a script, and records what the user would have been told and
// which filters the dialogs showed.
class ShootPanelTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        MouseWindowFixture::SetUp();
        // When the base fixture failed fatally the window may not be there, so nothing below may
        // touch it.
        if (HasFatalFailure()) return;
        m_panel = Find<CShootControlUI>("ShootControlItem");
        ASSERT_NE(m_panel, nullptr);
        // The cursor_Op_tab option is selected with its notification, and the layout is updated,
        // before any test clicks the panel's controls.
        Find<COptionUI>("cursor_Op_tab")->Selected(true, true);
        m_window->GetPaintManager().UpdateLayout();
        // Every message box is answered with 1 and its text is kept, so a test can check exactly
        // which refusals were shown, or that none were.
        SetMessageBoxScript([this](const MessageBoxRequest& request) {
            m_told.push_back(request.text);
            return 1;
        });
        // An Open dialog returns m_openPath and any other kind returns m_savePath. An empty path
        // acts as a cancelled dialog.
        SetFileDialogScript([this](FileDialogKind kind, std::string_view filter) {
            m_filters.emplace_back(filter);
            return kind == FileDialogKind::Open ? m_openPath : m_savePath;
        });
        // Reports the mouse received while the window opened are cleared, so ShootImage and
        // SentCommands only reflect what the test itself caused.
        m_firmware.Device().ClearReceived();
    }
    void TearDown() override {
        // The scripts capture this fixture, so they are removed before the window closes and
        // cannot outlive the test.
        SetFileDialogScript({});
        SetMessageBoxScript({});
        CloseWindow();
    }

    // As the user does it: the controls send their notifications to the window.
    bool Click(std::string_view name) { return Find(name)->Activate(); }
    // The panel stores an edit's value when the edit loses focus, so typing alone would store
    // nothing. The killfocus notification is what writes the value to the gun file.
    void TypeInto(std::string_view edit, const char* text) {
        Find<CEditUI>(edit)->SetText(text);
        m_window->GetPaintManager().SendNotify(Find(edit), "killfocus");
    }
    std::string Shown(std::string_view name) { return Find(name)->GetText(); }
    // Guns are numbered from 0 here, and the file sits in the mouse's profile folder.
    std::string GunFile(int gun) const { return m_mouse->GetProfileFolder() + ShootFileName(gun); }
    Json::Value GunDocument(int gun) const {
        Json::Value doc;
        ReadJsonFile(GunFile(gun), doc);
        return doc;
    }
    std::string GunText(int gun) const {
        std::string text;
        ReadFileText(GunFile(gun), text);
        return text;
    }
    // One command code per report the simulated mouse received, in order of arrival. report.at
    // throws on a report too short to hold the code.
    std::vector<std::uint8_t> SentCommands() {
        std::vector<std::uint8_t> commands;
        for (const Bytes& report : m_firmware.Device().ReceivedReports())
            commands.push_back(report.at(Offset::CommandCode));
        return commands;
    }

    CShootControlUI* m_panel = nullptr;
    std::vector<std::string> m_told;
    std::vector<std::string> m_filters;
    // Both paths start empty, so a dialog opened before a test sets them behaves as cancelled.
    std::string m_openPath, m_savePath;
};

// Before any edit, each gun's profile file matches its factory file in the default data folder.
// Gun 0 and bullet 0 are selected, and the bullet number is shown counting from 1.
TEST_F(ShootPanelTest, PreparedPanelHasTheFactoryFilesAndShowsTheFirstBullet) {
    for (int gun = 0; gun < kShootGunCount; ++gun) {
        std::string factory;
        ASSERT_EQ(ReadFileText(m_mouse->GetDefaultDataFolder() + ShootFileName(gun), factory),
                  FileReadResult::Ok);
        EXPECT_EQ(GunText(gun), factory) << gun;
    }
    EXPECT_TRUE(Find<COptionUI>("shoot_gun_op_0")->IsSelected());
    EXPECT_TRUE(Find<COptionUI>("bullet_op_0")->IsSelected());
    EXPECT_EQ(Shown(Name::BulletNumber), "1");
    const BulletGroup first = m_panel->Files().ReadBullet(0, 0);
    EXPECT_EQ(Shown(Name::YEdit), std::to_string(first.vertical));
    EXPECT_EQ(Shown(Name::DelayEdit), std::to_string(first.delay));
}

// With no gun files the mouse gets only what the panel wrote: gun 2 holds the six null
// events before bullet 2 and the bullet; the other guns are empty.
TEST_F(ShootPanelTest, EditedBulletReachesTheMouseAsTheExactShootImage) {
    // With every gun file removed, the image on save can only hold what the panel writes below.
    for (int gun = 0; gun < kShootGunCount; ++gun) fs::remove(GunFile(gun));
    // The option names count from 0, like Gun() and Bullet(). The shown number counts from 1, so
    // bullet 1 shows "2".
    Click("shoot_gun_op_1");
    Click("bullet_op_1");
    ASSERT_EQ(m_panel->Gun(), 1);
    ASSERT_EQ(m_panel->Bullet(), 1);
    EXPECT_EQ(Shown(Name::BulletNumber), "2");
    // Clicking XCheck flips the horizontal direction to left, which also changes the check's
    // label.
    Click(Name::XCheck);  // left
    TypeInto(Name::XEdit, "3");
    TypeInto(Name::YEdit, "9");
    TypeInto(Name::DelayEdit, "85");
    EXPECT_EQ(Shown(Name::XCheck), "Move left");

    // The image is sent only on save, although each edit already reached the gun file.
    Click(Name::SaveButton);

    // The whole image is compared byte for byte against the simulated firmware's copy.
    EXPECT_EQ(m_firmware.Device().ShootImage(),
              FromHex("aa 55 58 00 04 00 00 00 00 00 00 00 00 00 00 00 "
                      "18 00 1c 00 50 00 54 00 "
                      "00 00 00 00 "
                      "0c 00 00 00 "
                      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                      "0a 00 81 01 00 00 01 01 05 00 84 03 55 00 05 09 00 00 84 00 00 00 05 00 "
                      "00 00 00 00 "
                      "00 00 00 00"));
    // The firmware's state text numbers guns from 1, so panel gun 1 is "gun 2". Its first bullet
    // is the zero bullet placed before the edited one.
    EXPECT_TRUE(FormatMouseState(m_firmware.State())
                    .ends_with("recoil: gun 1: 0 bullets\n"
                               "recoil: gun 2: 2 bullets: right 0 down 0 +0 ms, "
                               "left 3 down 9 +85 ms\n"
                               "recoil: gun 3: 0 bullets\n"
                               "recoil: gun 4: 0 bullets\n"));
    EXPECT_TRUE(m_told.empty());
}

// Each typed text is stored as the nearest value the mouse takes. Text above the range becomes the
// maximum (300 gives 255, 70000 gives 65535), and a negative number becomes 0. Only leading digits
// count ("12a" gives 12), no digits at all gives 0, and a leading plus sign is accepted.
TEST_F(ShootPanelTest, ValuesAreClampedToWhatTheMouseTakes) {
    struct Case {
        std::string_view edit;
        const char* typed;
        int stored;
    };
    // The edits take at most 3 and 5 characters.
    const Case cases[] = {
        {Name::XEdit, "300", 255},         {Name::XEdit, "-5", 0},
        {Name::YEdit, "12a", 12},          {Name::YEdit, "abc", 0},
        {Name::DelayEdit, "70000", 65535}, {Name::DelayEdit, "+40", 40},
    };
    Click("bullet_op_4");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        TypeInto(c.edit, c.typed);
        // The edit keeps the raw text. Only the stored value is clamped.
        EXPECT_EQ(Shown(c.edit), c.typed);  // kept until the bullet is shown again
        const BulletGroup group = m_panel->Files().ReadBullet(0, 4);
        const int stored = c.edit == Name::XEdit   ? group.horizontal
                           : c.edit == Name::YEdit ? group.vertical
                                                   : group.delay;
        EXPECT_EQ(stored, c.stored);
        // Going to bullet 5 and back redisplays bullet 4 from the file, which is when the clamped
        // value appears in the edit.
        Click("bullet_op_5");
        Click("bullet_op_4");
        EXPECT_EQ(Shown(c.edit), std::to_string(c.stored));
    }
}

// A direction is stored when it is toggled, not only when an edit loses focus.
TEST_F(ShootPanelTest, ToggledDirectionIsKeptWhenAnotherBulletIsChosen) {
    Click("bullet_op_3");
    // The test needs bullet 3 to start with XCheck unselected, so that the click below turns it
    // on.
    ASSERT_FALSE(Find<COptionUI>(Name::XCheck)->IsSelected());
    const std::string delayBefore = Shown(Name::DelayEdit);
    Click(Name::XCheck);
    // NextBullet redisplays the controls from the new bullet. Had the toggle not been stored
    // already, it would be lost here.
    Click(Name::NextBullet);
    ASSERT_EQ(m_panel->Bullet(), 4);
    EXPECT_EQ(GunDocument(0)["Events"][20]["Action"], "down");
    // The delay event still holds the delay shown before the toggle, so toggling the direction
    // left the delay alone.
    EXPECT_EQ(GunDocument(0)["Events"][21]["Delay"].asString(), delayBefore);
    Click(Name::PrevBullet);
    EXPECT_TRUE(Find<COptionUI>(Name::XCheck)->IsSelected());
    EXPECT_EQ(Shown(Name::XCheck), "Move left");
}

// SelectBullet clamps its argument to 0..29, and the previous and next buttons do nothing at those
// ends. Bullet 29 shows as "30".
TEST_F(ShootPanelTest, SelectionStopsAtTheEndsAndKeepsTheBulletAcrossGuns) {
    m_panel->SelectBullet(-1);
    EXPECT_EQ(m_panel->Bullet(), 0);
    Click(Name::PrevBullet);
    EXPECT_EQ(m_panel->Bullet(), 0);
    m_panel->SelectBullet(30);
    EXPECT_EQ(m_panel->Bullet(), 29);
    Click(Name::NextBullet);
    EXPECT_EQ(m_panel->Bullet(), 29);
    EXPECT_EQ(Shown(Name::BulletNumber), "30");

    Click("bullet_op_7");
    // Changing guns keeps the bullet index (7, shown as "8"). The gun picture tab follows the gun
    // index, and the edits are reloaded from the new gun's file.
    Click("shoot_gun_op_2");
    EXPECT_EQ(m_panel->Gun(), 2);
    EXPECT_EQ(Shown(Name::BulletNumber), "8");
    EXPECT_EQ(Find<CTabLayoutUI>(Name::GunPictures)->GetCurSel(), 2);
    EXPECT_EQ(Shown(Name::DelayEdit), std::to_string(m_panel->Files().ReadBullet(2, 7).delay));
}

// Export writes gun 0's file unchanged to the chosen path. Importing it into gun 3 makes gun 3's
// file identical, so the shown delay equals gun 0's bullet 0 delay.
TEST_F(ShootPanelTest, ExportThenImportCopiesTheGunFileByteForByte) {
    m_savePath = m_root.Path() + "/gun1.shoot";
    Click(Name::ExportButton);
    EXPECT_EQ(GunText(0), [&] {
        std::string text;
        ReadFileText(m_savePath, text);
        return text;
    }());

    Click("shoot_gun_op_3");
    Click("bullet_op_0");
    m_openPath = m_savePath;
    Click(Name::ImportButton);
    EXPECT_EQ(GunText(3), GunText(0));
    EXPECT_EQ(Shown(Name::DelayEdit), std::to_string(m_panel->Files().ReadBullet(0, 0).delay));
    // Both dialogs, save and open, offer the same single filter.
    EXPECT_EQ(m_filters, (std::vector<std::string>{"Shoot Files(*.Shoot *.shoot)",
                                                   "Shoot Files(*.Shoot *.shoot)"}));
    EXPECT_TRUE(m_told.empty());

    // A cancelled dialog does nothing.
    m_openPath.clear();
    // With no path chosen, gun 3 is left as the successful import wrote it, and no message is
    // shown.
    Click(Name::ImportButton);
    EXPECT_EQ(GunText(3), GunText(0));
    EXPECT_TRUE(m_told.empty());
}

// Three refused contents: text that is not JSON, an object whose Events is not an array, and a
// top-level array. m_told is cleared on each pass, so each content must produce exactly one
// message. The gun file and the shown value stay as they were.
TEST_F(ShootPanelTest, BrokenImportIsRefusedWithAMessageAndChangesNothing) {
    const std::string before = GunText(0);
    const std::string shown = Shown(Name::YEdit);
    for (const char* content : {"not json", R"({"Events": {"Type": 1}})", "[1, 2]"}) {
        SCOPED_TRACE(content);
        m_told.clear();
        m_openPath = m_root.Path() + "/broken.shoot";
        ASSERT_TRUE(WriteFileText(m_openPath, content));
        Click(Name::ImportButton);
        EXPECT_EQ(m_told, std::vector<std::string>{"shoot_import_refused_text"});
        EXPECT_EQ(GunText(0), before);
        EXPECT_EQ(Shown(Name::YEdit), shown);
    }
}

// More events than the image's 16-bit fields can describe: the mouse gets nothing and
// the user is told.
TEST_F(ShootPanelTest, PatternsTooLongForTheMouseAreNotSent) {
    // 20000 copies of gun 0's first event make up the pattern.
    Json::Value doc(Json::objectValue);
    Json::Value& events = doc["Events"];
    const Json::Value still = GunDocument(0)["Events"][0];
    for (int i = 0; i < 20000; ++i) events.append(still);
    m_openPath = m_root.Path() + "/long.shoot";
    ASSERT_TRUE(WriteJsonFile(m_openPath, doc));
    Click(Name::ImportButton);
    // The import itself is accepted without a message. Only sending it is refused.
    ASSERT_TRUE(m_told.empty());

    Click(Name::SaveButton);

    EXPECT_EQ(m_told, std::vector<std::string>{"shoot_too_long_text"});
    // No report with command code 0x17 reached the mouse, either before or after the refusal.
    for (const std::uint8_t command : SentCommands()) EXPECT_NE(command, 0x17);
}

}  // namespace
