#pragma once
// CTavrinMouseDevice: the gaming mouse's model. Everything is kept in device profile slot
// 0; the slot the device names as current is only read. The model owns the mouse profile,
// the information block read at open, the key table image with its button slot map, and
// a mirror of the last state record composed or read, which the light engine renders from.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/TavrinUSBDevice.h"
#include "device/mouse/MouseKeyTable.h"
#include "device/mouse/MouseLightEngine.h"
#include "device/mouse/MouseStateRecord.h"
#include "profile/KeyRecords.h"
#include "profile/ProfileData.h"

class CTavrinMouseDevice : public CTavrinUSBDevice {
public:
    CTavrinMouseDevice();
    explicit CTavrinMouseDevice(const std::vector<std::shared_ptr<IHidBackend>>& backends);
    ~CTavrinMouseDevice() override;

    // ---- Operations of the base ----
    // Reads "LightInfo" into the object and the mirror, the light list and the custom
    // mode's effect list. Returns 1.
    int ApplyLightInfo() override;
    // Begin, information block, key table, end, slot map; then LoadProfile,
    // RefreshPanels and the light thread.
    void OpenDevice() override;
    // The current slot byte, then 42 bytes of that slot. Only a state read whole
    // changes the object and the profile.
    void ReadDeviceState() override;
    void ReadPowerStatus() override;
    int LoadProfile() override;  // 1
    void RefreshPanels() override;
    void FixMacroKeys() override;
    void LoadDefaultProfile() override;
    // Slot must be 0. 1 when every command of the transaction succeeded, else 0; nothing
    // is sent without a key table read whole with the slot count the device reports now.
    int WriteKeyTable(int profileSlot, const std::vector<KeyRecord>& keys) override;
    int WriteCurrentKeyTable(int profileSlot) override;
    // 0 when sent or nothing to send, the overflow count when the store is too big for
    // the device, -1 when the link is lost after the image was built.
    int DownloadMacros() override;
    // Composes the 66-byte record from the profile and writes it at slot × 128.
    // 1 when begin, write and end all succeeded, else 0. Flag and screen size have no
    // place in the record.
    int WriteStateRecord(int profileSlot, int byte0Value, int flag, int screenWidth,
                         int screenHeight) override;
    void LoadNameLists() override;
    void AssignProfileFiles() override;
    std::string GetProfilePath() const override;
    void SaveProfile() override;
    void SetDeviceIndex(int index) override;
    void SetLightInfo(std::uint32_t first, std::uint32_t second, std::uint32_t third) override;

    // Makes a logical button current; a button without a key record is not selected.
    void SelectKey(int index) override;

    // ---- The orders of a profile change ----
    // After another profile was made current (the profile timer): LoadProfile,
    // FixMacroKeys, RefreshPanels, WriteStateRecord, DownloadMacros, WriteCurrentKeyTable.
    // After the current profile was reset: the same without FixMacroKeys. Returns
    // DownloadMacros' result, which the caller reports.
    enum class ProfileChange { Chosen, Reset };
    int ApplyProfileToDevice(ProfileChange change, int screenWidth, int screenHeight);

    // ---- The mouse's own ----
    // The stored selection of the kind's profile list becomes the profile text.
    void TakeSelectedProfile();
    LightRecord GetLightInfo() const { return GetLightRecord(); }
    CMouseLightEngine& MouseLight() { return static_cast<CMouseLightEngine&>(Light()); }
    // The four recoil patterns; 0, also when nothing could be sent (see the diagnostics).
    int DownloadShoot();
    // Profile and device values for the panels. The DPI ranges are known once an open
    // accepted the device's key slot count.
    bool DpiRangesKnown() const { return m_dpiRangesKnown; }
    CMouseProfiledata& Profile() { return m_profile; }
    const CMouseProfiledata& Profile() const { return m_profile; }
    int KeySlotCount() const { return DeviceInfo()[InfoOffset::KeySlotCount]; }
    int MacroCapacityBytes() const {
        return DeviceInfo()[InfoOffset::MacroCapacity] * static_cast<int>(kMacroCapacityUnit);
    }
    int DpiStep() const { return DeviceInfo()[InfoOffset::DpiStep]; }
    int MinimumDpi() const { return GetLe16(DeviceInfo(), InfoOffset::MinimumDpi); }
    // Entry b: the device slot of logical button b, kNoKeySlot when none.
    const std::vector<std::uint8_t>& ButtonSlotMap() const { return m_slotMap; }
    bool HasKeyTable() const { return m_keyTable.has_value(); }
    MouseStateRecord StateMirror() const;
    // The last power record read (byte 3 = wireless flag); empty before the first read.
    const std::optional<std::array<std::uint8_t, 6>>& PowerRecord() const { return m_power; }

    // DPI stages, active stage and system values as last loaded or set. The setters
    // change the profile's device record only; SaveProfile and WriteStateRecord follow.
    const std::vector<DpiStage>& DpiStages() const { return m_stages; }
    void SetDpiStage(int stage, const DpiStage& value);  // stages 0..4; others ignored
    int GetActiveStage() { return m_profile.Sections().GetActiveStage(); }
    void SetActiveStage(int stage);  // below the stage count, else ignored
    const SystemValues& GetSystemValues() const { return m_system; }
    void SetSystemValues(const SystemValues& values);
    int GetReportRateIndex() const { return SystemValues::High(m_system.third); }
    void SetReportRateIndex(int index);  // 0..4, else ignored

    // Name lists for the lighting panel.
    const std::vector<std::string>& BuiltInModeNames() const { return m_builtInNames; }
    const std::vector<int>& BuiltInModeVisible() const { return m_builtInVisible; }
    const std::vector<std::string>& CustomModeNames() const { return m_customNames; }

protected:
    CBasicProfiledata* KeyProfile() override { return &m_profile; }

private:
    // Re-reads the information block before a key table, macro or shoot write.
    bool RereadDeviceInfo();
    // False when the slot count is refused (the rest of the open goes on without a table).
    bool ReadKeyTableAtOpen();
    void TakeDpiAndSystemValues();
    void StoreStateMirror(const MouseStateRecord& record);

    CMouseProfiledata m_profile;
    std::optional<KeyTableImage> m_keyTable;
    std::vector<std::uint8_t> m_slotMap;
    std::vector<DpiStage> m_stages;
    bool m_dpiRangesKnown = false;
    SystemValues m_system;
    mutable std::mutex m_mirrorLock;
    MouseStateRecord m_mirror{};
    std::optional<std::array<std::uint8_t, 6>> m_power;
    std::vector<std::string> m_builtInNames;
    std::vector<int> m_builtInVisible;
    std::vector<std::string> m_customNames;
};
