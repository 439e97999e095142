/*
 * Loads and saves one device's record inside a profile file whose "Device" array holds records by
 * index, and reads first records or builds new profile documents for callers. LoadDeviceRecord and
 * WriteOwnRecord share m_fileCache. After a successful read or write, the parsed document is
 * remembered with the file's stamp; after a save, the record's slot in it holds null. The next
 * save reuses that document only if the path, record index and stamp all still match. Files whose
 * "Device" is malformed get a ".bad" copy before being rewritten, and the Load and Store section
 * methods only move data between caches and m_deviceRecord.
 */
#include "profile/ProfileData.h"

#include "platform/Platform.h"
#include "profile/JsonFile.h"
#include "profile/ProfileFolders.h"

namespace {

// A "Device" member or element of the wrong type is dropped when the file is rewritten;
// keep the old bytes beside it first, as for a file that does not parse.
void KeepCopyIfMalformed(const Json::Value& root, Json::ArrayIndex index, const std::string& path) {
    // A file with no "Device" member loses nothing when rewritten, so no copy is made.
    if (!root.isMember(ProfileKey::Device)) return;
    const Json::Value& devices = root[ProfileKey::Device];
    const Json::Value& record = JsonElement(devices, index);
    // An array whose element at `index` is null or an object is kept as is. Anything else, such as
    // "Device" as an object or that element as a string, triggers the copy.
    if (devices.isArray() && (record.isNull() || record.isObject())) return;
    // The log line appears only when the copy succeeded; a failed copy is silent.
    if (CopyWholeFile(path, path + ".bad"))
        DebugOutput("profile: malformed \"Device\" in " + path + "; kept as " + path + ".bad\n");
}

}  // namespace

Json::Value ReadFirstDeviceRecord(const std::string& path) {
    Json::Value document;
    if (path.empty() || !ReadJsonFile(path, document)) return {};
    const Json::Value& devices = document[ProfileKey::Device];
    // Anything but an object at position 0 counts as no record.
    if (!devices.isArray() || devices.empty() || !devices[0].isObject()) return {};
    return devices[0];
}

Json::Value MakeProfileDocument(Json::Value base, const std::string& name,
                                const std::string& profileUUID) {
    // A non-object base is replaced by an empty object, so the result always carries both the name
    // and the UUID, each passed through ToFileText.
    if (!base.isObject()) base = Json::Value(Json::objectValue);
    base[ProfileKey::ProfileName] = ToFileText(name);
    base[ProfileKey::ProfileUUID] = ToFileText(profileUUID);
    return base;
}

bool CBasicProfiledata::SaveRecord() {
    return WriteOwnRecord(m_deviceRecord, m_profilePath);
}

bool CBasicProfiledata::WriteRecord(const Json::Value& record, const std::string& path) {
    // The copy lets WriteOwnRecord swap the record in and out without touching the caller's const
    // value.
    Json::Value copy(record);
    return WriteOwnRecord(copy, path);
}

void CBasicProfiledata::Remember(const std::string& path, Json::Value root) {
    // The path is cleared first, so a failed stamp read leaves no cache behind and the next save
    // parses the file again.
    m_fileCache.path.clear();
    if (!ReadFileStamp(path, m_fileCache.stamp)) return;
    m_fileCache.path = path;
    m_fileCache.index = m_recordIndex;
    m_fileCache.root = std::move(root);
}

bool CBasicProfiledata::WriteOwnRecord(Json::Value& record, const std::string& path) {
    // A negative record index or a path that IsPlainFilePath refuses stops the save before any
    // file is read.
    if (m_recordIndex < 0 || !IsPlainFilePath(path)) {
        DebugOutput("profile: not saved to " + path + "\n");
        return false;
    }
    const auto index = static_cast<Json::ArrayIndex>(m_recordIndex);
    Json::Value root;
    FileReadResult read = FileReadResult::Ok;
    FileStamp stamp;
    // The cache is used only when the path, the index and the on-disk stamp all match. The cached
    // root is moved out, so the cache stays empty until Remember fills it again.
    if (path == m_fileCache.path && m_fileCache.index == m_recordIndex &&
        ReadFileStamp(path, stamp) && stamp == m_fileCache.stamp) {
        root = std::move(m_fileCache.root);
    } else {
        read = ReadJsonFileResult(path, root);
        if (read == FileReadResult::Ok) KeepCopyIfMalformed(root, index, path);
    }
    // The cache is cleared on both branches, so a failed write below never leaves a document that
    // claims to match the file.
    m_fileCache.path.clear();
    Json::Value& devices = JsonArrayMember(root, ProfileKey::Device);
    // A null is placed at `index` first; a false result aborts before anything is written.
    if (!JsonSetElement(devices, index, Json::Value())) return false;
    // The record is lent to the document for the write: a large record is not copied.
    Json::Value& slot = devices[index];
    slot.swap(record);
    // `read` tells the writer how the file was found; on a cache hit it stays Ok.
    const bool written = WriteJsonFileAfterRead(path, root, read);
    // Swapping back restores the caller's record whether or not the write succeeded.
    slot.swap(record);
    // The remembered document lacks the record; every save puts it back first.
    if (written) Remember(path, std::move(root));
    return written;
}

bool CBasicProfiledata::WriteWholeFile(const Json::Value& root, const std::string& path) {
    return WriteJsonFile(path, root);
}

void CBasicProfiledata::SetDefaultProfilePath(const std::string& path) {
    if (!path.empty()) m_defaultProfilePath = path;
}

Json::Value CBasicProfiledata::LoadDeviceRecord(const std::string& path) {
    // A negative index clears the record and returns null without touching any file.
    if (m_recordIndex < 0) return m_deviceRecord = Json::Value();
    const auto index = static_cast<Json::ArrayIndex>(m_recordIndex);
    // The name comes from a file: never let it reach outside its folder.
    const bool plainPath = IsPlainFilePath(path);
    if (!plainPath) DebugOutput("profile: refused profile path " + path + "\n");
    Json::Value root;
    // A refused path is treated as a missing file, so the default record is still loaded for it.
    const FileReadResult read =
        plainPath ? ReadJsonFileResult(path, root) : FileReadResult::Missing;
    const Json::Value& record = JsonElement(JsonMember(root, ProfileKey::Device), index);
    if (record.isObject()) {
        m_deviceRecord = record;
        Remember(path, std::move(root));
        return m_deviceRecord;
    }
    // No usable record: take the default profile's and store it in the file.
    Json::Value fallback;
    ReadJsonFile(m_defaultProfilePath, fallback);
    const Json::Value& defaultRecord = JsonElement(JsonMember(fallback, ProfileKey::Device), index);
    m_deviceRecord = defaultRecord.isObject() ? defaultRecord : Json::Value();
    // A malformed file is copied aside before the default record takes over its slot.
    if (read == FileReadResult::Ok) KeepCopyIfMalformed(root, index, path);
    // A refused path is never written; the default record is returned and kept in memory only.
    if (!plainPath) return m_deviceRecord;
    JsonSetElement(JsonArrayMember(root, ProfileKey::Device), index, m_deviceRecord);
    // A failed write is not reported; the default record is still returned and kept in memory.
    if (WriteJsonFileAfterRead(path, root, read)) Remember(path, std::move(root));
    return m_deviceRecord;
}

const LightRecord& CBasicProfiledata::LoadLightInfo() {
    // Each call re-reads the section from m_deviceRecord, replacing whatever the cache held.
    m_light = ReadLightInfo(m_deviceRecord);
    return m_light;
}

void CBasicProfiledata::StoreLightInfo(const LightRecord& light) {
    m_light = light;
    WriteLightInfo(m_deviceRecord, light);
}

const std::vector<LedEntry>& CBasicProfiledata::LoadLightList() {
    m_lightList = ReadLightList(m_deviceRecord);
    return m_lightList;
}

const std::vector<KeyRecord>& CBasicProfiledata::LoadKeyList() {
    m_keyList = ReadKeyList(m_deviceRecord);
    return m_keyList;
}

void CBasicProfiledata::StoreKeyList(const std::vector<KeyRecord>& keys) {
    m_keyList = keys;
    WriteKeyList(m_deviceRecord, keys);
}
