/*
 * Connects the mouse to its device link and its profile. At open it reads the device's key table,
 * loads the profile and starts the light thread. Afterwards it writes the settings record, key
 * table, macros and shoot patterns in write transactions, and reads the settings record back into
 * the profile. A copy of the settings record, guarded by m_mirrorLock, passes its mode and speed
 * to CMouseLightEngine on every store, which is what the light thread renders. The key table image
 * and slot map read at open are the only base a key table write is built on. Profile values are
 * held in members and written back through the profile's sections.
 */
#include "device/mouse/TavrinMouseDevice.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/Platform.h"
#include "profile/LightFiles.h"
#include "profile/MacroStore.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileList.h"
#include "profile/ShootFiles.h"

namespace {

// The power record is 6 bytes. Byte 3 is overwritten with the link kind before it is stored or
// shown.
constexpr std::uint8_t kPowerRecordSize = 6;
constexpr std::size_t kPowerWirelessByte = 3;

}  // namespace

CTavrinMouseDevice::CTavrinMouseDevice() : CTavrinMouseDevice(DefaultHidBackends()) {}

// The light engine given to the base is a CMouseLightEngine, which is what the mouse's lighting
// calls work on.
CTavrinMouseDevice::CTavrinMouseDevice(const std::vector<std::shared_ptr<IHidBackend>>& backends)
    : CTavrinUSBDevice(backends, std::make_unique<CMouseLightEngine>()) {}

// Stops the threads before this object's members go.
CTavrinMouseDevice::~CTavrinMouseDevice() {
    StopThreads();
}

// Returns false only when the channel is open but the link cannot be used. A closed channel
// returns true, and a failed read keeps the earlier block.
bool CTavrinMouseDevice::RereadDeviceInfo() {
    CCommandChannel& channel = CommandChannel();
    if (!channel.IsOpen()) return true;
    if (!LinkUsable()) return false;
    // A failed read keeps the block read before.
    DeviceInfoBlock info{};
    if (channel.ReadDeviceInfo(info) == kResultOk) DeviceInfo() = info;
    return true;
}

// ---- Open ----

bool CTavrinMouseDevice::ReadKeyTableAtOpen() {
    // The caller probed the link before the begin; in wireless mode every later command of
    // the transaction is probed again, and a lost link stops the open there.
    CCommandChannel& channel = CommandChannel();
    // The begin result is kept. A failed begin still runs the rest of the transaction, but the
    // table is then not kept.
    const int begin = channel.BeginTransfer();
    if (!LinkUsable()) return false;
    DeviceInfoBlock info{};
    const int infoResult = channel.ReadDeviceInfo(info);
    if (infoResult == kResultOk) DeviceInfo() = info;
    // If the info read failed, this reads the earlier block, but the check below rejects it anyway
    // because of infoResult.
    const int slotCount = DeviceInfo()[InfoOffset::KeySlotCount];
    // The block size is slot count times kKeySlotBytes, set only for a slot count the mouse
    // accepts.
    if (infoResult != kResultOk || !MouseKeySlotCountAccepted(slotCount) ||
        !channel.SetBlockSize(static_cast<std::uint16_t>(slotCount * kKeySlotBytes))) {
        // The transaction was begun; it is ended even without a table.
        if (LinkUsable()) channel.EndTransfer();
        return false;
    }
    // On a lost link this returns without ending the transfer, since no command can reach the
    // device.
    if (!LinkUsable()) return false;
    std::array<std::uint8_t, kMaxBlockSize> block{};
    const int read = channel.ReadKeyBlock(block);
    if (!LinkUsable()) return false;
    channel.EndTransfer();
    // Only a table read whole is kept; the slider ranges follow the accepted count.
    if (begin != kResultOk || read != kResultOk) return true;
    const auto image = MakeKeyTableImage(
        std::span(block).first(static_cast<std::size_t>(slotCount) * kKeySlotBytes), slotCount);
    if (!image) return true;
    auto map = BuildButtonSlotMap(
        std::span(image->bytes).first(static_cast<std::size_t>(slotCount) * kKeySlotBytes),
        slotCount);
    if (!map) return true;
    // The image and map are replaced only together, and only when both were built.
    m_keyTable = image;
    m_slotMap = std::move(*map);
    return true;
}

// Order: drop the earlier table, read a new one if the link works, load the profile, refresh the
// panels, then start the light thread.
void CTavrinMouseDevice::OpenDevice() {
    // A table of an earlier attach is not this device's: only what this open reads whole
    // may ever be written back.
    m_keyTable.reset();
    m_slotMap.clear();
    // m_dpiRangesKnown is only ever set here, never cleared.
    if (CommandChannel().IsOpen() && LinkUsable() && ReadKeyTableAtOpen()) m_dpiRangesKnown = true;
    LoadProfile();
    RefreshPanels();
    Light().StartLightThread();
}

// ---- State record ----

MouseStateRecord CTavrinMouseDevice::StateMirror() const {
    // Returns a copy taken under the lock.
    const std::scoped_lock lock(m_mirrorLock);
    return m_mirror;
}

// Both the copy and the engine's mode and speed are set under the lock. When two stores race, the
// engine ends with the values of the mirror stored last.
void CTavrinMouseDevice::StoreStateMirror(const MouseStateRecord& record) {
    const std::scoped_lock lock(m_mirrorLock);
    m_mirror = record;
    MouseLight().SetShownModeAndSpeed(record[MouseRecordOffset::LightMode],
                                      record[MouseRecordOffset::Speed]);
}

// Sync lighting is set to 0 first, even when nothing can be read. The slot byte at address 0
// locates the current slot's record: slot 2 is read at 2 * 128 = 256. The read is then merged into
// the mirror, the light record and the profile's active stage, and the profile is saved and the
// panels refreshed.
void CTavrinMouseDevice::ReadDeviceState() {
    Light().SetSyncLight(0);
    CCommandChannel& channel = CommandChannel();
    if (!channel.IsOpen() || !LinkUsable()) return;
    std::array<std::uint8_t, 1> slot{};
    if (channel.ReadMemory(0, slot) != kResultOk) return;
    std::array<std::uint8_t, kMouseStateReadSize> bytes{};
    const auto offset = static_cast<std::uint16_t>(slot[0] * kMouseProfileSlotBytes);
    if (!LinkUsable() || channel.ReadMemory(offset, bytes) != kResultOk) return;

    const bool wireless = channel.WirelessMode();
    const MouseStateReadBack back =
        ParseMouseStateRecord(MouseStateRead(bytes), slot[0], wireless, m_stages.size());
    MouseStateRecord mirror = StateMirror();
    UpdateStateMirror(mirror, MouseStateRead(bytes), back);
    StoreStateMirror(mirror);
    // The current light record is the fallback for every value the read rejected, and for
    // direction.
    const LightRecord light = TakeBackLight(back, GetLightRecord());
    const auto words = light.ToWords();
    CTavrinUSBDevice::SetLightInfo(words.first, words.second, words.third);
    if (back.activeStage)
        m_profile.Sections().SetActiveStage(m_profile.DeviceRecord(), *back.activeStage);
    m_profile.StoreLightInfo(light);
    SaveProfile();
    RefreshPanels();
}

// The mirror is stored before the slot is checked, so the light thread shows the new settings even
// when nothing is written. Returns 1 only when the transaction reports Written.
int CTavrinMouseDevice::WriteStateRecord(int profileSlot, int byte0Value, int /*flag*/,
                                         int /*screenWidth*/, int /*screenHeight*/) {
    CCommandChannel& channel = CommandChannel();
    const bool wireless = channel.WirelessMode();
    const int active = GetActiveStage();
    MouseStateRecord record =
        ComposeMouseStateRecord(GetLightRecord(), static_cast<std::uint8_t>(GetReportRateIndex()),
                                m_stages, static_cast<std::uint8_t>(active), wireless);
    // Byte 0 takes the caller's value instead of the 0 set by ComposeMouseStateRecord.
    record[MouseRecordOffset::CurrentSlot] = static_cast<std::uint8_t>(byte0Value);
    // The mirror keeps the speed as the object counts it; only the wire is inverted.
    MouseStateRecord mirror = record;
    mirror[MouseRecordOffset::Speed] = std::min(GetLightRecord().speed, kMouseMaxLevel);
    StoreStateMirror(mirror);
    // The whole 66-byte record must stay below 0x10000: (65535 - 66) / 128 = 511. Slot 511 starts
    // at 65408 and ends at 65473.
    constexpr int kLastSlot =
        static_cast<int>((0xFFFF - kMouseStateRecordSize) / kMouseProfileSlotBytes);
    if (profileSlot < 0 || profileSlot > kLastSlot) return 0;  // 16-bit offsets
    const auto offset = static_cast<std::uint16_t>(profileSlot * kMouseProfileSlotBytes);

    const WriteOutcome outcome =
        WriteTransaction([&] { return channel.WriteMemory(offset, record); });
    if (outcome == WriteOutcome::Failed) DebugOutput("mouse state record not written");
    return outcome == WriteOutcome::Written ? 1 : 0;
}

// ---- Key table ----

int CTavrinMouseDevice::WriteKeyTable(int profileSlot, const std::vector<KeyRecord>& keys) {
    CCommandChannel& channel = CommandChannel();
    // Only slot 0 holds a key table; the rest of the transaction would be wasted.
    if (profileSlot != 0 || !channel.IsOpen() || !m_keyTable) return 0;
    if (!LinkUsable()) return 0;
    DeviceInfoBlock info{};
    if (channel.ReadDeviceInfo(info) != kResultOk) return 0;
    DeviceInfo() = info;
    const auto table =
        ComposeKeyTable(*m_keyTable, info[InfoOffset::KeySlotCount], m_slotMap, keys);
    if (!table) return 0;
    const WriteOutcome outcome =
        WriteTransaction([&] { return channel.WriteKeyBlock(*table, profileSlot); });
    if (outcome == WriteOutcome::Failed) DebugOutput("mouse key table not written");
    return outcome == WriteOutcome::Written ? 1 : 0;
}

int CTavrinMouseDevice::WriteCurrentKeyTable(int profileSlot) {
    // The key list is copied before the write.
    const std::vector<KeyRecord> keys = m_keys;
    return WriteKeyTable(profileSlot, keys);
}

// ---- Macros and shoot patterns ----

int CTavrinMouseDevice::DownloadMacros() {
    if (!RereadDeviceInfo()) return 0;
    const CMacroStore store(GetProfileFolder(), MacroListFileName(GetKindName()));
    const std::vector<MacroInfo> list = store.List();
    if (list.empty()) return 0;
    std::vector<std::vector<MacroEvent>> macros;
    macros.reserve(list.size());
    // Macro i's events are taken by its position in the store's list.
    for (std::size_t i = 0; i < list.size(); ++i)
        macros.push_back(store.Events(static_cast<int>(i)));
    const std::size_t size = MacroImageSize(macros);
    const int overflow = MacroImageOverflow(size, static_cast<std::size_t>(MacroCapacityBytes()));
    if (overflow > 0) return overflow;
    const auto image = BuildMacroImage(macros);
    if (!image) return -1;
    CCommandChannel& channel = CommandChannel();
    const WriteOutcome outcome = WriteTransaction([&] { return channel.WriteMacroData(*image); });
    if (outcome == WriteOutcome::LinkLost) return -1;
    if (outcome == WriteOutcome::Failed) DebugOutput("mouse macros not written");
    return 0;
}

// Always returns 0. A failed write is only logged.
int CTavrinMouseDevice::DownloadShoot() {
    if (!RereadDeviceInfo()) return 0;
    const CShootFiles files(GetProfileFolder(), GetDefaultDataFolder());
    const auto image = files.BuildImage();
    if (!image) return 0;
    CCommandChannel& channel = CommandChannel();
    const WriteOutcome outcome = WriteTransaction([&] { return channel.WriteShootData(*image); });
    if (outcome == WriteOutcome::Failed) DebugOutput("mouse shoot patterns not written");
    return 0;
}

// ---- Power ----

void CTavrinMouseDevice::ReadPowerStatus() {
    CCommandChannel& channel = CommandChannel();
    if (!channel.IsOpen()) return;
    std::array<std::uint8_t, kPowerRecordSize> record{};
    if (channel.ReadShort(kPowerRecordSize, 0, record) != kResultOk) return;
    record[kPowerWirelessByte] = channel.WirelessMode() ? 1 : 0;
    m_power = record;
    if (IDevicePowerView* view = GetPowerView()) view->ShowPowerStatus(record);
}

// ---- Profile ----

void CTavrinMouseDevice::AssignProfileFiles() {
    const std::string folder = GetProfileFolder();
    m_profile.SetProfilePath(ProfileFilePath(folder, GetProfileText()));
    m_profile.SetLightConfigPath(FileInFolder(folder, GetLightConfigStem() + ".config"));
}

std::string CTavrinMouseDevice::GetProfilePath() const {
    return m_profile.GetProfilePath();
}

void CTavrinMouseDevice::SaveProfile() {
    if (!m_profile.SaveRecord()) DebugOutput("mouse profile not saved");
}

// More stages than kDpiStageCount are cut off, so every later compose and index check sees at most
// that many.
void CTavrinMouseDevice::TakeDpiAndSystemValues() {
    CMouseSections& sections = m_profile.Sections();
    m_stages = sections.GetDpiStages(m_profile.DeviceRecord());
    if (m_stages.size() > static_cast<std::size_t>(kDpiStageCount)) m_stages.resize(kDpiStageCount);
    m_system = sections.GetSystemValues(m_profile.DeviceRecord());
    m_keys = m_profile.LoadKeyList();
}

// Order: paths, record, stage, system and key members, then lighting. Always returns 1.
int CTavrinMouseDevice::LoadProfile() {
    m_profile.SetDefaultProfilePath(GetDefaultProfilePath());
    AssignProfileFiles();
    m_profile.LoadDeviceRecord(m_profile.GetProfilePath());
    TakeDpiAndSystemValues();
    ApplyLightInfo();
    return 1;
}

// The default record is loaded into the profile, copied into the members and lighting, and then
// saved as the current profile.
void CTavrinMouseDevice::LoadDefaultProfile() {
    m_profile.SetDefaultProfilePath(GetDefaultProfilePath());
    const Json::Value record = m_profile.LoadDeviceRecord(GetDefaultProfilePath());
    (void)record;
    TakeDpiAndSystemValues();
    ApplyLightInfo();
    SaveProfile();
    RefreshPanels();
}

// Order: reload, reset macro keys whose macro is gone (only for a newly chosen profile), refresh,
// then write the settings record, the macros and the key table to slot 0. Only the macro result is
// returned.
int CTavrinMouseDevice::ApplyProfileToDevice(ProfileChange change, int screenWidth,
                                             int screenHeight) {
    LoadProfile();
    if (change == ProfileChange::Chosen) FixMacroKeys();
    RefreshPanels();
    WriteStateRecord(0, 0, 1, screenWidth, screenHeight);
    const int macros = DownloadMacros();
    WriteCurrentKeyTable(0);
    return macros;
}

void CTavrinMouseDevice::SetDeviceIndex(int index) {
    CTavrinUSBDevice::SetDeviceIndex(index);
    // The mouse keeps a single record in its profile, at index 0.
    m_profile.SetRecordIndex(0);
}

void CTavrinMouseDevice::SetLightInfo(std::uint32_t first, std::uint32_t second,
                                      std::uint32_t third) {
    CTavrinUSBDevice::SetLightInfo(first, second, third);
    m_profile.StoreLightInfo(LightRecord::FromWords(first, second, third));
}

// Setting a stage past the end first adds stages, so every index up to it exists. The whole list
// is then stored.
void CTavrinMouseDevice::SetDpiStage(int stage, const DpiStage& value) {
    if (stage < 0 || stage >= kDpiStageCount) return;
    if (m_stages.size() <= static_cast<std::size_t>(stage))
        m_stages.resize(static_cast<std::size_t>(stage) + 1);
    m_stages[static_cast<std::size_t>(stage)] = value;
    m_profile.Sections().SetDpiStages(m_profile.DeviceRecord(), m_stages);
}

// The active stage must be one of the stages currently held.
void CTavrinMouseDevice::SetActiveStage(int stage) {
    if (stage < 0 || stage >= static_cast<int>(m_stages.size())) return;
    m_profile.Sections().SetActiveStage(m_profile.DeviceRecord(), stage);
}

void CTavrinMouseDevice::SetSystemValues(const SystemValues& values) {
    m_system = values;
    m_profile.Sections().SetSystemValues(m_profile.DeviceRecord(), values);
}

void CTavrinMouseDevice::SetReportRateIndex(int index) {
    if (index < 0 || index >= kReportRateCount) return;
    SystemValues values = m_system;
    // Only the second part of `third` changes: Low(third) is kept and the index is packed with it.
    values.third =
        SystemValues::Pack(SystemValues::Low(values.third), static_cast<std::uint16_t>(index));
    SetSystemValues(values);
}

// ---- Lighting ----

int CTavrinMouseDevice::ApplyLightInfo() {
    const LightRecord light = m_profile.LoadLightInfo();
    const auto words = light.ToWords();
    CTavrinUSBDevice::SetLightInfo(words.first, words.second, words.third);

    MouseStateRecord mirror = StateMirror();
    const bool modeChanged = mirror[MouseRecordOffset::LightMode] != light.mode;
    mirror[MouseRecordOffset::LightMode] = light.mode;
    mirror[MouseRecordOffset::Brightness] = light.brightness;
    // The mirror keeps the speed as the object counts it. Only the wire copy is inverted.
    mirror[MouseRecordOffset::Speed] = light.speed;
    mirror[MouseRecordOffset::Multicolour] = light.multiColour;
    mirror[MouseRecordOffset::Red] = light.red;
    mirror[MouseRecordOffset::Green] = light.green;
    mirror[MouseRecordOffset::Blue] = light.blue;
    StoreStateMirror(mirror);
    // The key light queue is cleared and marked only when the mode actually changed.
    if (modeChanged) {
        Light().KeyLightClear();
        Light().KeyLightMark();
    }
    {
        const std::scoped_lock lock(m_lightListLock);
        m_profile.LoadLightList();
    }
    m_profile.LightConfig() = LoadLightConfig(m_profile.GetLightConfigPath());
    const std::vector<LedEffect> effects =
        ReadEffectList(m_profile.LightConfig(), GetDeviceIndex(), light.mode,
                       BuiltInModeCount(GetDeviceIndex()), EffectFolder());
    // Only the engine's effect count is set here. Its entries vector is left untouched.
    Light().WithEffectList(
        [&](std::vector<LedEntry>&, int& count) { count = static_cast<int>(effects.size()); });
    m_profile.LedEffects() = effects;
    MouseLight().SetCustomSteps(effects);  // the list starts again at its first step
    return 1;
}

// ---- Names and panels ----

void CTavrinMouseDevice::LoadNameLists() {
    const CMacroStore store(GetProfileFolder(), MacroListFileName(GetKindName()));
    m_macroNames = store.Names();
    // A light name list changes only when its file has this device's row.
    const int index = GetDeviceIndex();
    const Json::Value defaults =
        LoadLightConfig(FileInFolder(GetDefaultDataFolder(), kDefaultLightFileName));
    if (HasBuiltInModeRow(defaults, index)) {
        m_builtInNames.clear();
        m_builtInVisible.clear();
        for (const LightModeName& name : ReadBuiltInModeNames(defaults, index)) {
            m_builtInNames.push_back(name.name);
            m_builtInVisible.push_back(name.visible ? 1 : 0);
        }
    }
    if (HasCustomModeRow(m_profile.LightConfig(), index))
        m_customNames = ReadCustomModeNames(m_profile.LightConfig(), index);
}

void CTavrinMouseDevice::RefreshPanels() {
    LoadNameLists();
    // The page shows the key marks, the DPI and pointer values; the key, lighting and
    // shoot panels read the model when they refresh themselves.
    NotifyChange(DeviceChange::Panels);
}

// Keys of type 0x70 or 0x71 whose param1 is not below the current macro count get their defaults
// back but keep their position. The list is stored and the key marks notified only when some key
// changed.
void CTavrinMouseDevice::FixMacroKeys() {
    // The store as it is now: it runs right after a profile switch, before the lists
    // are reloaded.
    const CMacroStore store(GetProfileFolder(), MacroListFileName(GetKindName()));
    const std::size_t macroCount = store.Names().size();
    bool changed = false;
    for (KeyRecord& key : m_keys) {
        const bool macro = key.current.type == 0x70 || key.current.type == 0x71;
        if (macro && key.current.param1 >= macroCount) {
            const std::uint16_t position = key.current.position;
            key.current = key.defaults;
            key.current.position = position;
            changed = true;
        }
    }
    if (!changed) return;
    m_profile.StoreKeyList(m_keys);
    NotifyChange(DeviceChange::KeyMarks);
}

void CTavrinMouseDevice::SelectKey(int index) {
    // Only a button with a key record has an assignment to show and change.
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return;
    CTavrinUSBDevice::SelectKey(index);
}

// The profile panel will show this list; the device works on the selected profile.
void CTavrinMouseDevice::TakeSelectedProfile() {
    if (GetKindName().empty()) return;
    CProfileList list(GetProfileFolder(), GetDefaultProfilePath());
    // This gives up only when Init fails and there are no entries.
    if (!list.Init() && list.Entries().empty()) return;
    list.Select(list.StoredSelection());
    if (!list.SelectedUUID().empty()) SetProfileText(list.SelectedUUID());
}
