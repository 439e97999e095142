/*
 * Reads and writes JSON profile files and offers tolerant accessors over parsed values. Reads go
 * through ReadFileText, which caps the size and accepts only regular files, then parse the text to
 * an object. Writes serialise first; unless the caller's last read succeeded, they then save an
 * existing unparsable file as a .bad copy; then they write a temporary file beside the target,
 * fsync it and rename it over the target. Strings with invalid UTF-8 are repaired by re-encoding
 * stray bytes as Latin-1. The accessors return fallbacks or shared static values instead of
 * throwing.
 */
#include "profile/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/Platform.h"

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// The temporary is the path plus this suffix, so each target has exactly one temporary name.
constexpr const char* kTemporarySuffix = ".tmp";
// An unparsable file's bytes go to the path plus this suffix, overwriting any earlier copy.
constexpr const char* kBadCopySuffix = ".bad";

// Owns one file descriptor.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // Copying is deleted so that one descriptor is never closed twice.
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes now, so a late write error is seen.
    bool Close() {
        // m_fd is cleared before closing so the destructor cannot close the same number again; an
        // object that is already closed reports success.
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

void Trace(const std::string& text) {
    DebugOutput(text);
}

// Example: "a/b.json" gives "a", "/b.json" gives "/", and "b.json" gives "." for the current
// folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Loops over partial writes and retries on EINTR; a zero-byte write counts as failure so the loop
// cannot spin forever.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is durable only once the folder entry is on disk too.
void SyncFolder(const std::string& path) {
    CFileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is ignored: the rename has already happened and
    // ReplaceFile still reports success.
    if (folder.IsOpen()) ::fsync(folder.Get());
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
bool ReplaceFile(const std::string& path, std::string_view text) {
    // One temporary name per file: a leftover of a crash is simply reused. The lock keeps
    // two threads of this process off the same temporary file.
    if (path.empty() || path.back() == '/') return false;
    static std::mutex writeLock;
    const std::lock_guard guard(writeLock);
    const std::string temporary = path + kTemporarySuffix;
    // O_TRUNC discards a temporary left over from a crash; a newly created file gets mode 0644,
    // less the umask.
    CFileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.IsOpen()) {
        Trace("wirtejsonFile 错误吗：：" + std::to_string(errno) + " " + path + "\n");
        return false;
    }
    // When the target exists, its permission bits are copied to the temporary so the rename keeps
    // them; a failing fchmod is not checked.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(file.Get(), old.st_mode & 07777);  // keep its mode
    const bool written = WriteAll(file.Get(), text) && ::fsync(file.Get()) == 0;
    // errno is saved here because Close and rename can overwrite it; the trace reports the write
    // or fsync error when writing failed, and otherwise the close or rename error.
    const int writeError = errno;
    // Close runs first and can surface a delayed write error; rename is reached only after a full
    // write, fsync and clean close, so the target is never replaced by a partial file.
    if (!file.Close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        Trace("wirtejsonFile 错误吗：：" + std::to_string(written ? errno : writeError) + " " +
              path + "\n");
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

// Declared ahead because KeepBadCopy uses it before its definition.
bool IsJsonObjectText(const std::string& text, Json::Value* root);

// Before a file that exists but holds no JSON object is replaced, its bytes go to
// "<path>.bad". False when that copy cannot be made: then the file must stay.
bool KeepBadCopy(const std::string& path) {
    struct stat info {};
    // A stat failure other than ENOENT refuses the write, since the state of the file is unknown.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
    std::string text;
    const FileReadResult read = ReadFileText(path, text);
    if (read == FileReadResult::Missing) return true;
    // A missing file or one holding a JSON object needs no copy.
    if (read == FileReadResult::Ok && IsJsonObjectText(text, nullptr)) return true;
    std::error_code error;
    if (read == FileReadResult::Ok) {
        // Readable bytes are written through ReplaceFile, so the .bad copy is itself replaced
        // atomically.
        if (!ReplaceFile(path + kBadCopySuffix, text))
            error = std::make_error_code(std::errc::io_error);
    } else {  // too large to hold, or unreadable: let the copy try
        // Unreadable also covers files over the size cap; copy_file has no such cap, so an
        // oversized file can still be kept.
        std::filesystem::copy_file(path, path + kBadCopySuffix,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    if (error) {
        Trace("WriteJsonFile: cannot keep " + path + kBadCopySuffix + ": " + error.message() +
              "\n");
        return false;
    }
    Trace("WriteJsonFile: " + path + " held no JSON object; kept as " + path + kBadCopySuffix +
          "\n");
    return true;
}

// Used for files; ParseJsonText keeps the library defaults instead, so text with a trailing comma
// parses there but counts as unparsable here.
bool ParseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowTrailingCommas"] = false;  // a hand-edit slip: keep the bytes, do not guess
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {  // jsoncpp throws on a nesting limit
        return false;
    }
}

// root is assigned only on success, and a null root just tests the text; "[1]" parses but is not
// an object, so it gives false.
bool IsJsonObjectText(const std::string& text, Json::Value* root) {
    Json::Value parsed;
    if (!ParseJson(text, parsed) || !parsed.isObject()) return false;
    if (root) *root = std::move(parsed);
    return true;
}

// Returns the length of the well-formed UTF-8 sequence at `at`, or 0; `at` must be below the size.
// C3 A9 gives 2; leads C0, C1 and F5 and above give 0, and E0 80 fails because the second byte
// must lie in A0..BF.
int Utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid.
    if (at + static_cast<std::size_t>(length) > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    // Bytes after the second only need the continuation form 10xxxxxx; the narrowed bounds apply
    // to the second byte alone.
    for (int i = 2; i < length; ++i)
        if ((byte(at + static_cast<std::size_t>(i)) & 0xC0) != 0x80) return 0;
    return length;
}

// Each byte that does not begin a valid sequence is read as a Latin-1 character and re-encoded as
// two bytes, so E9 becomes C3 A9; valid sequences are copied unchanged, so the result is always
// valid UTF-8.
std::string RepairUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    // Each input byte yields at most two output bytes, so one reservation covers the worst case.
    text.reserve(bytes.size() * 2);
    for (std::size_t at = 0; at < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, at);
        if (length > 0) {
            text.append(bytes.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
            continue;
        }
        const auto latin1 = static_cast<unsigned char>(bytes[at++]);
        text += static_cast<char>(0xC0 | (latin1 >> 6));
        text += static_cast<char>(0x80 | (latin1 & 0x3F));
    }
    return text;
}

// The writer escapes text as UTF-8; invalid bytes would come out as garbage escapes.
bool HoldsInvalidUtf8(const Json::Value& value) {
    // Walks the tree depth first, checking string values and object member names.
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        // A string without storage counts as valid.
        return value.getString(&begin, &end) && begin &&
               !IsValidUtf8(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }
    if (!value.isObject() && !value.isArray()) return false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (value.isObject()) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            if (name && !IsValidUtf8(std::string_view(name, static_cast<std::size_t>(end - name))))
                return true;
        }
        if (HoldsInvalidUtf8(*it)) return true;
    }
    return false;
}

// Rebuilds the tree with every string and key repaired; when two keys repair to the same text,
// such as a valid C3 A9 and a stray E9, the later one in iteration order replaces the earlier.
Json::Value WithValidUtf8(const Json::Value& value) {
    if (value.isString()) return Json::Value(JsonAsString(value));
    if (value.isArray()) {
        Json::Value array(Json::arrayValue);
        for (const Json::Value& element : value) array.append(WithValidUtf8(element));
        return array;
    }
    if (!value.isObject()) return value;
    Json::Value object(Json::objectValue);
    for (auto it = value.begin(); it != value.end(); ++it)
        object[FromFileText(it.name())] = WithValidUtf8(*it);
    return object;
}

// Static, so accessors can hand out a reference to null that outlives the call.
const Json::Value& NullValue() {
    static const Json::Value null;
    return null;
}

}  // namespace

// Accepts any JSON type at the top level; a parse failure and the text null both give a null
// value, so callers cannot tell them apart.
Json::Value ParseJsonText(std::string_view text) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        // jsoncpp throws on nesting deeper than its stack limit.
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return Json::Value();
    } catch (const std::exception&) {
        return Json::Value();
    }
    return root;
}

FileReadResult ReadFileText(const std::string& path, std::string& text) {
    // text is cleared on entry and on every failure, so it holds data only with Ok; Missing comes
    // only from ENOENT at open.
    text.clear();
    // Non-blocking, so a FIFO in place of the file cannot hang the caller.
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) {
        const int error = errno;
        Trace("readjsonFile 错误吗：：" + std::to_string(error) + " " + path + "\n");
        return error == ENOENT ? FileReadResult::Missing : FileReadResult::Unreadable;
    }
    struct stat info {};
    // Directories, devices and FIFOs are refused as Unreadable.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Trace("readjsonFile: not a regular file: " + path + "\n");
        return FileReadResult::Unreadable;
    }
    // The size is a hint only; the read ends where the data ends.
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) <= kMaxJsonFileBytes)
        text.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            Trace("readjsonFile: read failed " + std::to_string(errno) + " " + path + "\n");
            text.clear();
            return FileReadResult::Unreadable;
        }
        if (got == 0) return FileReadResult::Ok;
        // The cap is checked before appending, so a file of exactly kMaxJsonFileBytes is read,
        // while one byte more is refused and the buffer is released.
        if (text.size() + static_cast<std::size_t>(got) > kMaxJsonFileBytes) {
            Trace("readjsonFile: larger than " + std::to_string(kMaxJsonFileBytes) +
                  " bytes, not read: " + path + "\n");
            text.clear();
            text.shrink_to_fit();
            return FileReadResult::Unreadable;
        }
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

FileReadResult ReadJsonFileResult(const std::string& path, Json::Value& root) {
    // root is reset first, so it is null after any failure.
    root = Json::Value();
    std::string text;
    const FileReadResult read = ReadFileText(path, text);
    if (read != FileReadResult::Ok) return read;
    // An empty file counts as Unparsable, not Missing, so a later write keeps it as a .bad copy.
    if (text.empty()) {
        Trace("ReadJsonFile: empty " + path + "\n");
        return FileReadResult::Unparsable;
    }
    if (!IsJsonObjectText(text, &root)) {
        Trace("ReadJsonFile: no JSON object in " + path + "\n");
        return FileReadResult::Unparsable;
    }
    return FileReadResult::Ok;
}

bool ReadFileStamp(const std::string& path, FileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // The stamp holds device, inode, size and mtime in nanoseconds: 12 seconds and 5 nanoseconds
    // become 12000000005. On failure the stamp is left untouched.
    stamp = {static_cast<long long>(info.st_dev), static_cast<long long>(info.st_ino),
             static_cast<long long>(info.st_size),
             static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
    return true;
}

bool ReadJsonFile(const std::string& path, Json::Value& root) {
    return ReadJsonFileResult(path, root) == FileReadResult::Ok;
}

bool WriteFileText(const std::string& path, std::string_view text) {
    // The existing file is checked first; when a needed .bad copy cannot be made, the target is
    // left as it is.
    return KeepBadCopy(path) && ReplaceFile(path, text);
}

std::string StyledJsonText(const Json::Value& root) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // StyledWriter is deprecated in jsoncpp; the warning is silenced for this line only.
    Json::StyledWriter writer;
#pragma GCC diagnostic pop
    // A repaired copy of the tree is built only when needed, so valid trees are serialised
    // directly.
    std::string text =
        HoldsInvalidUtf8(root) ? writer.write(WithValidUtf8(root)) : writer.write(root);
    text += '\n';
    return text;
}

bool WriteJsonFile(const std::string& path, const Json::Value& root) {
    // Unparsable as the last read makes every plain write check for a .bad copy.
    return WriteJsonFileAfterRead(path, root, FileReadResult::Unparsable);
}

bool WriteJsonFileAfterRead(const std::string& path, const Json::Value& root,
                            FileReadResult lastRead) {
    // Serialising before touching the disk means a throw leaves both the file and any .bad copy
    // unchanged; a caller whose last read was Ok skips KeepBadCopy.
    std::string text;
    try {
        text = StyledJsonText(root);
    } catch (const std::exception& e) {
        Trace(std::string("WriteJsonFile: ") + e.what() + " " + path + "\n");
        return false;
    }
    if (lastRead != FileReadResult::Ok && !KeepBadCopy(path)) return false;
    return ReplaceFile(path, text);
}

// The source goes through ReadFileText, so the size cap and the regular-file rule apply to it; the
// destination is replaced atomically.
bool CopyWholeFile(const std::string& from, const std::string& to) {
    std::string text;
    if (ReadFileText(from, text) != FileReadResult::Ok) return false;
    return ReplaceFile(to, text);
}

// Empty input is valid; the scan stops at the first bad sequence.
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, at);
        if (length == 0) return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

// Both directions repair the same way, and valid text passes through unchanged.
std::string ToFileText(std::string_view text) {
    return RepairUtf8(text);
}
std::string FromFileText(std::string_view bytes) {
    return RepairUtf8(bytes);
}

const Json::Value& JsonMember(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) return NullValue();
    // find takes a pointer range, so keys with embedded NUL bytes still match; input that is not
    // an object gives the shared null.
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    return member ? *member : NullValue();
}

const Json::Value& JsonElement(const Json::Value& array, Json::ArrayIndex index) {
    // The bounds check makes an out-of-range index return the shared null.
    if (!array.isArray() || index >= array.size()) return NullValue();
    return array[index];
}

int JsonAsInt(const Json::Value& value, int fallback) {
    return JsonAsIntIn(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                       fallback);
}

// A value outside [lowest, highest] gives the fallback rather than being clamped: 300 with range
// 0..255 gives the fallback, not 255; strings and values outside int do too.
int JsonAsIntIn(const Json::Value& value, int lowest, int highest, int fallback) {
    if (!value.isIntegral() || !value.isInt()) return fallback;
    const int number = value.asInt();
    return number < lowest || number > highest ? fallback : number;
}

bool JsonAsBool(const Json::Value& value, bool fallback) {
    if (value.isBool()) return value.asBool();
    // 0 gives false and any other integer true; an integral value that is not Int64 can only be a
    // large unsigned number, so it is nonzero and gives true.
    if (value.isIntegral()) return value.isInt64() ? value.asInt64() != 0 : true;
    return fallback;
}

std::string JsonAsString(const Json::Value& value, const std::string& fallback) {
    if (!value.isString()) return fallback;
    const char* begin = nullptr;
    const char* end = nullptr;
    // A string without storage gives an empty string rather than the fallback; any other string
    // comes back repaired.
    if (!value.getString(&begin, &end) || !begin) return {};
    return FromFileText(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

int JsonInt(const Json::Value& object, std::string_view key, int fallback) {
    return JsonAsInt(JsonMember(object, key), fallback);
}

int JsonIntIn(const Json::Value& object, std::string_view key, int lowest, int highest,
              int fallback) {
    return JsonAsIntIn(JsonMember(object, key), lowest, highest, fallback);
}

bool JsonBool(const Json::Value& object, std::string_view key, bool fallback) {
    return JsonAsBool(JsonMember(object, key), fallback);
}

std::string JsonString(const Json::Value& object, std::string_view key,
                       const std::string& fallback) {
    return JsonAsString(JsonMember(object, key), fallback);
}

const Json::Value& JsonArray(const Json::Value& object, std::string_view key) {
    // Static empties, so a missing or mistyped member reads as an empty container.
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& member = JsonMember(object, key);
    return member.isArray() ? member : empty;
}

const Json::Value& JsonObject(const Json::Value& object, std::string_view key) {
    static const Json::Value empty(Json::objectValue);
    const Json::Value& member = JsonMember(object, key);
    return member.isObject() ? member : empty;
}

// A non-object `value` or a non-object member is replaced by an empty object and its content is
// discarded: an array under `key` becomes {}.
Json::Value& JsonObjectMember(Json::Value& value, std::string_view key) {
    if (!value.isObject()) value = Json::Value(Json::objectValue);
    Json::Value& member = value[std::string(key)];
    if (!member.isObject()) member = Json::Value(Json::objectValue);
    return member;
}

Json::Value& JsonArrayMember(Json::Value& value, std::string_view key) {
    if (!value.isObject()) value = Json::Value(Json::objectValue);
    Json::Value& member = value[std::string(key)];
    if (!member.isArray()) member = Json::Value(Json::arrayValue);
    return member;
}

bool JsonSetElement(Json::Value& array, Json::ArrayIndex index, Json::Value element) {
    if (!array.isArray()) array = Json::Value(Json::arrayValue);
    // Growth of kMaxJsonArrayGrowth or more past the end is refused; with size 2 and index 5,
    // nulls are appended at 2 to 4 and the element goes at 5.
    if (index >= array.size() && index - array.size() >= kMaxJsonArrayGrowth) return false;
    // jsoncpp's own growth leaves the gap unstored; append keeps the array dense, so
    // it compares equal to the same array read from text.
    while (array.size() < index) array.append(Json::Value());
    if (index == array.size())
        array.append(std::move(element));
    else
        array[index] = std::move(element);
    return true;
}

LocalTime CurrentLocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    ::localtime_r(&now.tv_sec, &parts);
    // tm counts years from 1900 and months from 0, so both are shifted; milliseconds are the
    // truncated nanoseconds.
    return {parts.tm_year + 1900,
            parts.tm_mon + 1,
            parts.tm_mday,
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

// Fields are joined by underscores, year first, the others padded to two digits and milliseconds
// to three.
std::string FormatProfileUUID(const LocalTime& t) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%d_%02d_%02d_%02d_%02d_%02d_%03d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond);
    return text.data();
}

std::string MakeProfileUUID(const LocalTimeSource& clock) {
    // An empty clock falls back to the current local time.
    return FormatProfileUUID(clock ? clock() : CurrentLocalTime());
}

bool IsSafeFileStem(std::string_view name) {
    // The explicit length 4 puts NUL in the set, since the literal alone would end at it; empty
    // names, "..", slashes, backslashes and colons are refused.
    constexpr std::string_view kRefusedCharacters("/\\:\0", 4);
    return !name.empty() && name.find("..") == std::string_view::npos &&
           name.find_first_of(kRefusedCharacters) == std::string_view::npos;
}
