// The profile strip of the mouse page in the main window, against the simulated mouse
// firmware on a private bus: profiles are added, copied, renamed, imported, exported and
// deleted through the panel's routes, and a chosen profile reaches the mouse in the
// order of a profile change once the window's apply timer fires.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/channel/ProtocolTable.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "panels/profile/DeviceProfileUI.h"
#include "profile/JsonFile.h"
#include "profile/MacroStore.h"
#include "profile/ProfileList.h"
#include "sim/MouseFirmware.h"
#include "ui/UILib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Name = ProfilePanelName;

// The window's side of the panel: answers as the test says and notes what was asked.
class CFakeHost : public IPanelHost {
public:
    bool StartInputCapture(CaptureFor) override { return false; }
    void StopInputCapture() override {}
    bool Confirm(std::string_view textKey) override {
        asked.emplace_back(textKey);
        return confirm;
    }
    void Tell(std::string_view textKey) override { told.emplace_back(textKey); }
    void TellNumber(std::string_view textKey, int) override { told.emplace_back(textKey); }
    std::string AskOpenFile(std::string_view filter) override {
        filters.emplace_back(filter);
        return openFile;
    }
    std::string AskSaveFile(std::string_view filter) override {
        filters.emplace_back(filter);
        return saveFile;
    }

    bool confirm = true;
    std::string openFile, saveFile;
    std::vector<std::string> asked, told, filters;
};

// Every file below `folder` with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path().string());
    return files;
}

class ProfilePanelTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        MouseWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        m_panel = Find<CDeviceProfileUI>("DeviceProfileItem");
        ASSERT_NE(m_panel, nullptr);
        ASSERT_EQ(m_panel->GetProfileCount(), 1);
        ASSERT_EQ(m_mouse->GetProfileText(), m_panel->GetSelectedUUID());
        m_firmware.Device().ClearReceived();
    }
    void TearDown() override { CloseWindow(); }

    void Click(std::string_view button) {
        m_panel->OnPanelRoute(PanelKind::Profile, {"click", button, -1, nullptr, nullptr, &m_host});
    }
    void TimerFires() {
        m_panel->OnPanelRoute(PanelKind::Profile, {kProfileTimerRouteType, Name::Combo, 1055,
                                                   nullptr, nullptr, &m_host});
    }
    CComboUI& Combo() { return *Find<CComboUI>(Name::Combo); }
    std::vector<std::string> ComboTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < Combo().GetCount(); ++i)
            texts.push_back(Combo().GetItemAt(i)->GetText());
        return texts;
    }
    CProfileList StoredList() const {
        CProfileList list(m_mouse->GetProfileFolder(), m_mouse->GetDefaultProfilePath());
        EXPECT_TRUE(list.Init());
        return list;
    }
    std::vector<std::uint8_t> SentCommands() {
        std::vector<std::uint8_t> commands;
        for (const Bytes& report : m_firmware.Device().ReceivedReports()) {
            const auto command = report.at(Offset::CommandCode);
            if (command != static_cast<std::uint8_t>(Command::QueryLink))
                commands.push_back(command);
        }
        return commands;
    }

    CDeviceProfileUI* m_panel = nullptr;
    CFakeHost m_host;
};

// The new profile is listed at once but the mouse keeps its profile until the user
// chooses; choosing it in the combo writes it whole once the window's timer fires:
// state record, macro image, key table.
TEST_F(ProfilePanelTest, AnAddedProfileChosenInTheComboGoesToTheMouseInItsOrder) {
    CMacroStore store(m_mouse->GetProfileFolder(), MacroListFileName(m_mouse->GetKindName()));
    ASSERT_EQ(store.Add(), 0);
    ASSERT_TRUE(store.Save(0, std::vector<MacroEvent>{{1, 4, "down", 10}, {1, 4, "up", 30}}));
    const std::string first = m_mouse->GetProfileText();

    Click(Name::Add);
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile2"}));
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_EQ(m_mouse->GetProfileText(), first);
    EXPECT_EQ(StoredList().StoredSelection(), 1);  // the next start's profile
    EXPECT_EQ(SentCommands(), std::vector<std::uint8_t>{});
    const std::string added = StoredList().Entries().at(1).uuid;

    ASSERT_TRUE(Combo().SelectItem(1, false, true));  // as the user chooses
    ASSERT_TRUE(RunEventsUntil([&] { return m_mouse->GetProfileText() == added; }));

    const std::vector<std::uint8_t> expected = {
        0x01, 0x06, 0x06, 0x02,        // state record: begin, two writes, end
        0x03, 0x01, 0x15, 0x02, 0x03,  // macros: information block, image, read back
        0x01, 0x09, 0x02,              // key table
    };
    EXPECT_EQ(SentCommands(), expected);
    const Bytes image = m_firmware.Device().MacroImage();
    ASSERT_GE(image.size(), 5u);
    EXPECT_EQ(image[4], 1);  // one macro
    EXPECT_EQ(m_mouse->GetProfilePath(), m_mouse->GetProfileFolder() + added + ".Json");
    EXPECT_EQ(m_panel->GetNameEditText(), "profile2");
}

TEST_F(ProfilePanelTest, ARefusedImportChangesNothingAndTellsTheUser) {
    const std::string file = m_root / "broken.json";
    WriteText(file, R"({"profilename":{},"profileUUID":"x","Device":[]})");
    m_host.openFile = file;
    const auto before = FilesIn(m_mouse->GetProfileFolder());

    Click(Name::Import);

    EXPECT_EQ(m_host.filters, std::vector<std::string>{"Profile Files(*.json)"});
    EXPECT_EQ(m_host.told, std::vector<std::string>{"profile_import_refused_text"});
    EXPECT_EQ(FilesIn(m_mouse->GetProfileFolder()), before);
    EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile1"});

    // A cancelled dialog says nothing.
    m_host.told.clear();
    m_host.openFile.clear();
    Click(Name::Import);
    EXPECT_EQ(m_host.told, std::vector<std::string>{});
}

TEST_F(ProfilePanelTest, AnExportedProfileImportsUnderANumberedName) {
    m_host.saveFile = m_root / "new.json";
    Click(Name::Export);
    ASSERT_TRUE(std::filesystem::exists(m_host.saveFile));
    EXPECT_EQ(ReadText(m_host.saveFile), ReadText(m_mouse->GetProfilePath()));

    m_host.openFile = m_host.saveFile;
    Click(Name::Import);
    Click(Name::Copy);
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile1(1)", "profile1 copy"}));
    EXPECT_EQ(m_host.told, std::vector<std::string>{});
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_EQ(StoredList().Entries().size(), 3u);
}

TEST_F(ProfilePanelTest, RenameTakesTheEditsNameUnlessAnotherProfileHasIt) {
    Click(Name::Add);
    Find<CEditUI>(Name::NameEdit)->SetText("PROFILE2");
    Click(Name::Rename);
    EXPECT_EQ(m_host.told, std::vector<std::string>{"message_text_5"});
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"profile1", "profile2"}));

    Find<CEditUI>(Name::NameEdit)->SetText("Work");
    Click(Name::Rename);
    EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"Work", "profile2"}));
    EXPECT_EQ(Combo().GetItemAt(0)->GetUserData(), "Work");
    EXPECT_EQ(StoredList().Entries().at(0).name, "Work");
    Json::Value profile;
    ASSERT_TRUE(ReadJsonFile(m_mouse->GetProfilePath(), profile));
    EXPECT_EQ(profile["profilename"].asString(), "Work");
}

// Deleting the profile in use makes the one before it the mouse's at once.
TEST_F(ProfilePanelTest, DeletingTheProfileInUseAppliesTheOneBefore) {
    Click(Name::Add);
    Combo().SelectItem(1);
    TimerFires();
    const std::string deleted = m_mouse->GetProfileText();
    const std::string deletedFile = m_mouse->GetProfilePath();
    m_firmware.Device().ClearReceived();

    Click(Name::Delete);

    EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile1"});
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_EQ(m_mouse->GetProfileText(), StoredList().Entries().at(0).uuid);
    EXPECT_FALSE(std::filesystem::exists(deletedFile));
    EXPECT_FALSE(SentCommands().empty());

    // The last profile stays.
    Click(Name::Delete);
    EXPECT_EQ(ComboTexts(), std::vector<std::string>{"profile1"});
}

TEST_F(ProfilePanelTest, ResetAsksFirstThenWritesTheDefaultsToTheMouse) {
    m_host.confirm = false;
    Click(Name::Reset);
    EXPECT_EQ(m_host.asked, std::vector<std::string>{"message_text_22"});
    EXPECT_EQ(SentCommands(), std::vector<std::uint8_t>{});

    // A setting changed in the profile is gone after the reset.
    Json::Value profile;
    ASSERT_TRUE(ReadJsonFile(m_mouse->GetProfilePath(), profile));
    const std::string name = profile["profilename"].asString();
    profile["Device"][0]["Changed"] = 1;
    ASSERT_TRUE(WriteJsonFile(m_mouse->GetProfilePath(), profile));

    // The key editor shows a button of the profile before the reset, and no more after.
    m_mouse->SelectKey(1);
    ASSERT_TRUE(Find("keyset_layout")->IsVisible());
    m_host.confirm = true;
    Click(Name::Reset);
    EXPECT_FALSE(Find("keyset_layout")->IsVisible());
    // Without macros the download only reads the information block twice.
    EXPECT_EQ(SentCommands(),
              (std::vector<std::uint8_t>{0x01, 0x06, 0x06, 0x02, 0x03, 0x03, 0x01, 0x09, 0x02}));
    ASSERT_TRUE(ReadJsonFile(m_mouse->GetProfilePath(), profile));
    EXPECT_FALSE(profile["Device"][0].isMember("Changed"));
    EXPECT_EQ(profile["profilename"].asString(), name);
}

TEST_F(ProfilePanelTest, TheMenuButtonShowsAndHidesTheProfileButtons) {
    ASSERT_TRUE(m_panel->IsProfileMenuVisible());
    Click(Name::MenuButton);
    EXPECT_FALSE(Find(Name::Menu)->IsVisible());
    Click(Name::MenuButton);
    EXPECT_TRUE(Find(Name::Menu)->IsVisible());
}

// A macro recording disables the strip: no other profile may take the keys meanwhile.
TEST_F(ProfilePanelTest, TheWindowDisablesTheStripWhileARecordingRuns) {
    m_window->SetSelectorEnabled(true, false);
    EXPECT_FALSE(m_panel->IsEnabled());
    m_window->SetSelectorEnabled(true, true);
    EXPECT_TRUE(m_panel->IsEnabled());
}

TEST_F(ProfilePanelTest, TheTabRouteSelectsOnlyThatTab) {
    m_panel->OnPanelRoute(PanelKind::Profile, {"selectchanged", "macro_Op_tab", 3});
    EXPECT_TRUE(Find<COptionUI>("macro_Op_tab")->IsSelected());
    for (const char* tab : {"deng_Op_tab", "key_Op_tab", "system_Op_tab", "cursor_Op_tab"})
        EXPECT_FALSE(Find<COptionUI>(tab)->IsSelected()) << tab;
}

}  // namespace
