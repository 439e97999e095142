#pragma once
// CTavrinUSBDevice: the model of one physical device, the base of every kind. It owns the
// device's identity, its command and sync channels, its light engine, its key map and
// counts, and the operations the main window, the device selector, the pages and the
// panels call. It knows no control: whatever shows the device (its page, its selector
// entry) listens through the callbacks below, which always run on the UI thread.
//
// Threads. Every virtual operation runs on the UI thread. The light engine's thread
// renders frames and the sync listener's thread reads the notification interface; both
// hand their results to the UI thread with UiPost, so a listener never runs on a worker.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/SyncListener.h"
#include "device/channel/CommandChannel.h"
#include "device/light/LightEngine.h"
#include "device/tables/DeviceTables.h"
#include "model/KeyRecord.h"

class CBasicProfiledata;

// The first usage of a sync report that asks for ReadDeviceState.
inline constexpr std::uint16_t kSyncUsageReadState = 0x0401;

// How a write transaction ended: every command succeeded, a command failed, or in
// wireless mode the link was lost on the way (the rest was not sent).
enum class WriteOutcome { Written, Failed, LinkLost };

// What a device tells the page that shows it.
enum class DeviceChange {
    Panels,       // profile values or name lists changed: every panel shows them again
    KeyMarks,     // key assignments changed: the key buttons show their marks and texts again
    KeySelected,  // a key was made current: the key assignment panel shows its record
    LedFrame,     // the light engine rendered a frame: the LED previews show it
};

// What the device needs of its power panel; the panel implements it.
class IDevicePowerView {
public:
    virtual ~IDevicePowerView() = default;
    virtual void ShowPowerLayout(int flag) = 0;
    virtual void ShowPowerStatus(std::span<const std::uint8_t> record) = 0;
};

class CTavrinUSBDevice {
public:
    // Channels on the standard HID backends, the base light engine.
    CTavrinUSBDevice();
    // Channels on the given backends (tests, simulators) and the kind's light engine
    // (the base one when null).
    explicit CTavrinUSBDevice(const std::vector<std::shared_ptr<IHidBackend>>& backends,
                              std::unique_ptr<CLightEngine> light = nullptr);
    // Stops the light and sync threads and closes both channels. Every kind calls
    // StopThreads() in its own destructor, so no thread runs a virtual operation of the
    // kind while the kind's part is being destroyed.
    virtual ~CTavrinUSBDevice();
    CTavrinUSBDevice(const CTavrinUSBDevice&) = delete;
    CTavrinUSBDevice& operator=(const CTavrinUSBDevice&) = delete;

    // ---- Virtual operations, in slot order ----

    // Applies the lighting after a change; none in the base (returns 0).
    virtual int ApplyLightInfo();
    // Sends the LED colour buffer to the device with command 0x12 (not in wireless mode,
    // not while light control is 0). After a failed send, frames are not sent for 200 ms
    // (the UI thread is never put to sleep).
    virtual void PushLightFrame();
    // Selector entry timers 1001 .. 1005; none in the base.
    virtual void OpenDevice();
    virtual void ReadDeviceState();
    virtual void OnEntryTimer1003();
    virtual void OnEntryTimer1004();
    virtual void ReadPowerStatus();
    // Profile and panels. LoadProfile returns 0 in the base; RefreshPanels reloads what
    // the panels show and tells the page (the base reloads nothing).
    virtual int LoadProfile();
    virtual void RefreshPanels();
    virtual void FixMacroKeys();
    virtual void LoadDefaultProfile();
    // Device writes; the base sends nothing and returns 0.
    virtual int WriteKeyTable(int profileSlot, const std::vector<KeyRecord>& keys);
    virtual int WriteCurrentKeyTable(int profileSlot);
    virtual int DownloadMacros();
    virtual int WriteStateRecord(int profileSlot, int byte0Value, int flag, int screenWidth,
                                 int screenHeight);
    virtual void LoadNameLists();
    // Replaces the key map whole.
    virtual void SetKeyMap(const std::map<int, int>& keyMap);
    virtual void AssignProfileFiles();
    virtual std::string GetProfilePath() const;  // empty in the base
    virtual void SaveProfile();
    virtual void SetDeviceIndex(int index);
    virtual int GetDeviceIndex() const;
    // Stores the light record from its three packed words (LightRecord::FromWords).
    virtual void SetLightInfo(std::uint32_t first, std::uint32_t second, std::uint32_t third);
    // Makes a logical key current and tells the page, whose key assignment panel shows it.
    virtual void SelectKey(int index);

    // The sync listener saw a report whose first usage is `usage`; the base asks for a
    // state read on 0x0401 and ignores the others. Sync thread.
    virtual void OnSyncUsage(std::uint16_t usage);
    // Interval of entry timer 1002 (500 ms; the keyboard's is 100 ms).
    virtual unsigned SyncTimerIntervalMs() const;

    // ---- Keys and macros, for the kinds with keys ----

    // One record per key position, as last loaded or stored; empty for kinds without keys.
    const std::vector<KeyRecord>& KeyRecords() const { return m_keys; }
    // The record of the selected key; none without a selected key.
    std::optional<KeyRecord> SelectedKeyRecord() const;
    // Replaces the current assignment of the selected key by `record`'s, writes the key
    // list into the profile's device record (the file is written by SaveProfile) and
    // tells the page. False without a selected key or a profile with keys.
    bool StoreKeyAssignment(const KeyRecord& record);
    // True when a key's current assignment runs macro `index`.
    bool UsesMacro(int index) const;
    // Macro `deletedIndex` left the kind's macro store: keys on it get their default
    // assignment back, keys on later macros follow their macro down by one. This
    // device's records (into the profile record, not yet the file) and every other
    // profile file of the kind, which share the store. True when a record of this
    // device changed; the page is then told.
    bool RenumberMacroKeys(int deletedIndex);
    // The macro names of the kind's store as LoadNameLists last read them.
    const std::vector<std::string>& MacroNames() const { return m_macroNames; }

    // ---- Identity and settings ----

    int GetKindCode() const { return m_kindCode; }
    int GetSubKind() const { return m_subKind; }
    // Copies the identity, then takes kind code and sub-kind from it.
    void SetIdentity(const DeviceIdentity& identity);
    const DeviceIdentity& GetIdentity() const { return m_identity; }
    void SetKeyCount(int count) { m_keyCount = count < 0 ? 0 : count; }
    int GetKeyCount() const { return m_keyCount; }
    // Sizes the light engine's LED colour buffer and effect list.
    void SetLedCount(int count);
    int GetLedCount() const { return m_light->GetLedCount(); }
    void SetProfileText(std::string_view text) { m_profileText = text; }
    const std::string& GetProfileText() const { return m_profileText; }
    void SetLightConfigStem(std::string_view stem) { m_lightConfigStem = stem; }
    const std::string& GetLightConfigStem() const { return m_lightConfigStem; }
    void SetKindName(std::string_view name) { m_kindName = name; }
    const std::string& GetKindName() const { return m_kindName; }
    // The kind's profile folder (created on the way), the default data folder and the
    // kind's default profile in it.
    std::string GetProfileFolder() const;
    std::string GetDefaultDataFolder() const;
    std::string GetDefaultProfilePath() const;
    void SetSpareValue(int value) { m_spareValue = value; }
    int GetSpareValue() const { return m_spareValue; }
    // Setting the view pushes the power state into it; setting the state pushes it too.
    void SetPowerView(IDevicePowerView* view);
    IDevicePowerView* GetPowerView() const { return m_powerView; }
    void SetPowerState(int state);
    int GetPowerState() const { return m_powerState; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    const std::map<int, int>& GetKeyMap() const { return m_keyMap; }

    // ---- Channels, lighting and threads ----

    // The command channel on the vendor interface (sub-kind 0) and the sync channel on the
    // notification interface (sub-kind 255), read only by the sync thread.
    CCommandChannel& CommandChannel() { return m_commandChannel; }
    CCommandChannel& SyncChannel() { return m_syncChannel; }
    DeviceInfoBlock& DeviceInfo() { return m_deviceInfo; }
    const DeviceInfoBlock& DeviceInfo() const { return m_deviceInfo; }
    CLightEngine& Light() { return *m_light; }
    const CLightEngine& Light() const { return *m_light; }
    LightRecord GetLightRecord() const { return m_light->GetLightRecord(); }

    // Opens the sync channel on the notification interface `path` (a running sync thread
    // is stopped and the old interface closed first) and starts the sync thread. False
    // when the interface cannot be opened.
    bool OpenSyncChannel(const std::string& path) { return m_syncListener.Open(path); }
    // Stops the sync thread and closes the sync channel.
    ThreadWaitResult CloseSyncChannel() { return m_syncListener.Close(); }
    bool IsSyncThreadRunning() const { return m_syncListener.IsRunning(); }
    // The light thread, then the sync thread (the kinds' destruction order).
    void StopThreads();

    // ---- Listeners, called on the UI thread ----

    // Expires when the device is destroyed: a listener that outlives it checks this
    // before it lets go of the device.
    std::weak_ptr<CTavrinUSBDevice*> Lifetime() const { return m_aliveToken; }

    // The page that shows the device.
    void SetChangeListener(std::function<void(DeviceChange)> listener) {
        m_changeListener = std::move(listener);
    }
    // The selector entry: a sync report asked for a state read after `intervalMs`; false
    // when the entry could not start its timer.
    void SetReadStateListener(std::function<bool(unsigned intervalMs)> listener) {
        m_readStateListener = std::move(listener);
    }

protected:
    // The profile data holding the key list; null for kinds without keys.
    virtual CBasicProfiledata* KeyProfile() { return nullptr; }
    // False in wireless mode when the link is down.
    bool LinkUsable();
    // Begin, body, end on the command channel, with a link check before each in wireless
    // mode. `body` sends the transaction's writes and returns their channel result.
    WriteOutcome WriteTransaction(const std::function<int()>& body);
    void NotifyChange(DeviceChange change);
    std::uint32_t Now() const { return m_light->Now(); }

    // Guards the kinds' "LightList" entries.
    mutable std::recursive_mutex m_lightListLock;
    // Key records in key position order and the kind's macro names; the kinds load them.
    std::vector<KeyRecord> m_keys;
    std::vector<std::string> m_macroNames;

private:
    // Light thread: asks the UI thread to show the frame (one request at a time).
    void PostLedFrame();
    // Sync thread: asks the UI thread for a state read.
    void PostReadStateRequest();

    CCommandChannel m_commandChannel;
    CCommandChannel m_syncChannel;
    DeviceInfoBlock m_deviceInfo{};
    std::unique_ptr<CLightEngine> m_light;
    CSyncListener m_syncListener;
    std::string m_profileText;
    std::string m_lightConfigStem;
    std::string m_kindName;
    int m_kindCode = 0;
    int m_subKind = 0;
    int m_keyCount = 0;
    int m_selectedIndex = -1;
    int m_spareValue = -1;
    int m_powerState = 0;
    IDevicePowerView* m_powerView = nullptr;  // the power panel, part of the UI tree
    int m_deviceIndex = 0;
    DeviceIdentity m_identity;
    std::map<int, int> m_keyMap;

    std::uint32_t m_frameBackOffStart = 0;  // UI thread: a frame failed at this tick
    bool m_frameBackOff = false;

    std::function<void(DeviceChange)> m_changeListener;
    std::function<bool(unsigned)> m_readStateListener;
    // Lives as long as the object; posted UI calls hold it weakly so that a call queued
    // by a worker never reaches a deleted device.
    std::shared_ptr<CTavrinUSBDevice*> m_alive;
    const std::weak_ptr<CTavrinUSBDevice*> m_aliveToken;  // set once, read by the workers
    std::atomic<bool> m_framePosted{false};
};
