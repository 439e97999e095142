/*
 * Tests the JSON file layer that profile code reads and writes through. WriteJsonFile is checked
 * to leave no path.tmp behind and to keep a path.bad copy of an old file it could not parse. The
 * read side is covered by ReadFileText, ReadJsonFileResult and ReadJsonFile with their result
 * codes, and by CopyWholeFile. Further tests cover the Latin-1 fallback of FromFileText and
 * ToFileText, typed getters and setters that give fallbacks instead of throwing, the time-stamp
 * name and the file-stem check. Tests that write files do so in their own CTempFolder, so no test
 * sees another's files.
 */
#include "profile/JsonFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/reader.h>

#include <fstream>

#include "ProfileTestSupport.h"

namespace {

// Parses with jsoncpp's default CharReaderBuilder settings. A failure is recorded as a test
// failure that shows the text, but the value is still returned, so the calling test carries on
// with whatever was read.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << text;
    return value;
}

TEST(WriteJsonFile, WritesStyledTextAndOneNewline) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    Json::Value root;
    root["profilename"] = "Game";
    // jsoncpp's operator[] on null values creates the Device array and its first object on the way
    // down.
    root["Device"][0]["DPIStages"]["StageActive"] = 2;
    root["Device"][0]["List"].append(1);
    root["Device"][0]["List"].append(2);
    ASSERT_TRUE(WriteJsonFile(path, root));
    // Expected layout: three-space indent, keys sorted, the short number array kept on one line,
    // and the writer's closing newline followed by one more "\n".
    EXPECT_EQ(ReadText(path),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"DPIStages\" : {\n"
              "            \"StageActive\" : 2\n"
              "         },\n"
              "         \"List\" : [ 1, 2 ]\n"
              "      }\n"
              "   ],\n"
              "   \"profilename\" : \"Game\"\n"
              "}\n"
              "\n");
    // After a success, neither the temporary name nor the backup name may remain beside the
    // target.
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_FALSE(Exists(path + ".bad"));
}

TEST(WriteJsonFile, ReplacementKeepsTheFileMode) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    WriteText(path, "{}");
    // The file is narrowed to owner read and write. After the replacement it must carry exactly
    // these bits, not the ones a freshly created file would get.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteJsonFile(path, Json::Value(Json::objectValue)));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(WriteJsonFile, StaleTemporaryFileIsReplaced) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    // A cut-off leftover at the temporary name must neither block the write nor survive it. The
    // result is the styled empty object plus the two newlines.
    WriteText(path + ".tmp", "half a fi");
    ASSERT_TRUE(WriteJsonFile(path, Json::Value(Json::objectValue)));
    EXPECT_EQ(ReadText(path), "{}\n\n");
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(WriteJsonFile, FailuresAreReportedAndLeaveNoFile) {
    CTempFolder folder;
    // Three failing targets: a missing parent folder, an empty path, and a path that is a folder.
    // Each must return false.
    EXPECT_FALSE(WriteJsonFile(folder / "no-such-folder/p.Json", Json::Value()));
    EXPECT_FALSE(WriteJsonFile("", Json::Value()));
    std::filesystem::create_directory(folder / "dir");  // a folder where the file belongs
    // A folder at the target must still be a folder afterwards, and no dir.tmp may be left beside
    // it.
    EXPECT_FALSE(WriteJsonFile(folder / "dir", Json::Value(Json::objectValue)));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir"));
    EXPECT_FALSE(Exists(folder / "dir.tmp"));
}

// A full disk in a child process: the file size limit makes the write stop halfway.
TEST(WriteJsonFile, FullDiskKeepsTheOldFileAndFails) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    const std::string original = "{\n   \"profilename\" : \"kept\"\n}\n\n";
    WriteText(path, original);
    // fork keeps the size limit and the ignored signal inside the child, so the test runner keeps
    // its normal limits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process, and WriteJsonFile has to handle that error.
        signal(SIGXFSZ, SIG_IGN);
        // Only 4096 bytes may be written, so the 10000-character value below cannot fit and the
        // write stops partway.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        Json::Value big;
        big["Data"] = std::string(10000, 'x');
        // The exit code is inverted: 0 means WriteJsonFile reported failure, which is the wanted
        // outcome. _exit skips the atexit handlers and buffered output inherited from the test
        // runner.
        _exit(WriteJsonFile(path, big) ? 1 : 0);
    }
    int status = 0;
    // Waits for the child and requires a normal exit, so a crash is not mistaken for a result.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    // The old file must be untouched byte for byte, and no partial temporary file may be left.
    EXPECT_EQ(ReadText(path), original);
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(WriteJsonFile, KeepsACopyOfAFileItCouldNotParse) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // WriteJsonFile cannot read any of these as an object: bad syntax, cut-off text, a top-level
    // array, an empty file and raw bytes. Each must be copied unchanged to path.bad before the new
    // text replaces it.
    const Case cases[] = {
        {"trailing comma", "{ \"profilename\" : \"mine\", }"},
        {"truncated", "{ \"profilename\" : \"mi"},
        {"array", "[1, 2]"},
        {"empty", ""},
        {"binary", std::string("\0\xff\x01", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so a .bad copy left by one case cannot satisfy the next.
        CTempFolder folder;
        const std::string path = folder / "p.Json";
        WriteText(path, c.bytes);
        ASSERT_TRUE(WriteJsonFile(path, Json::Value(Json::objectValue)));
        EXPECT_EQ(ReadText(path + ".bad"), c.bytes);
        EXPECT_EQ(ReadText(path), "{}\n\n");
    }
}

TEST(WriteJsonFile, GoodFileIsReplacedWithoutACopy) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    WriteText(path, "{\"a\":1}");
    ASSERT_TRUE(WriteJsonFile(path, Json::Value(Json::objectValue)));
    EXPECT_FALSE(Exists(path + ".bad"));
}

TEST(ReadJsonFile, OutcomesOfBadFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        FileReadResult expected;
    };
    // Only an object at the top level is Ok; any other JSON value, empty input or too deep nesting
    // is Unparsable. A comment after the object is accepted, and non-UTF-8 bytes inside a string
    // do not make the file unparsable.
    const Case cases[] = {
        {"object", "{\"a\":1} // comment", FileReadResult::Ok},
        {"not JSON", "profile", FileReadResult::Unparsable},
        {"array", "[{}]", FileReadResult::Unparsable},
        {"number", "5", FileReadResult::Unparsable},
        {"empty", "", FileReadResult::Unparsable},
        {"deep nesting", std::string(100000, '['), FileReadResult::Unparsable},
        {"non-UTF-8 bytes", "{\"n\":\"\xB2\xE2\xCA\xD4\"}", FileReadResult::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        WriteText(folder / "f.Json", c.bytes);
        // root starts as 5, not null, so the check below shows that a failed read clears it and a
        // good one replaces it.
        Json::Value root(5);
        EXPECT_EQ(ReadJsonFileResult(folder / "f.Json", root), c.expected);
        EXPECT_EQ(root.isNull(), c.expected != FileReadResult::Ok);
    }
    Json::Value root(5);
    // A missing file read through the bool wrapper gives false and also clears root.
    EXPECT_FALSE(ReadJsonFile("/nonexistent/f.Json", root));
    EXPECT_TRUE(root.isNull());
}

TEST(ReadFileText, FileAboveTheLimitIsUnreadable) {
    CTempFolder folder;
    const std::string path = folder / "huge.Json";
    {
        std::ofstream out(path, std::ios::binary);
        out << "{\"a\":\"";
    }
    // Only a short prefix was written; the extension to one byte over the limit is a hole, so no
    // real data is written.
    std::filesystem::resize_file(path, kMaxJsonFileBytes + 1);  // sparse: cheap to make
    // text starts non-empty to show that a refused read clears the output.
    std::string text = "x";
    EXPECT_EQ(ReadFileText(path, text), FileReadResult::Unreadable);
    EXPECT_TRUE(text.empty());
    // At exactly kMaxJsonFileBytes the read succeeds and returns every byte, so the limit is
    // inclusive.
    std::filesystem::resize_file(path, kMaxJsonFileBytes);
    EXPECT_EQ(ReadFileText(path, text), FileReadResult::Ok);
    EXPECT_EQ(text.size(), kMaxJsonFileBytes);
}

TEST(ReadFileText, ReadsWhatIsThereNotWhatTheSizeSays) {
    // /proc files report size 0 but have content.
    std::string text;
    // The reader must not trust the reported size and must read until end of file.
    ASSERT_EQ(ReadFileText("/proc/self/stat", text), FileReadResult::Ok);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(ReadFileText("/nonexistent", text), FileReadResult::Missing);
    // A directory is reported as Unreadable, not as Missing.
    EXPECT_EQ(ReadFileText("/", text), FileReadResult::Unreadable);  // a folder
    CTempFolder folder;
    // A FIFO with no writer would block an ordinary open for reading, so the reader has to refuse
    // it.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReadFileText(folder / "fifo", text), FileReadResult::Unreadable);  // no hang
}

TEST(CopyWholeFile, UnreadableSourceLeavesTheTarget) {
    CTempFolder folder;
    WriteText(folder / "target", "old");
    // A missing source and a folder given as the source both return false, and the target still
    // holds "old" afterwards.
    EXPECT_FALSE(CopyWholeFile(folder / "missing", folder / "target"));
    EXPECT_FALSE(CopyWholeFile(folder.Path(), folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), "old");
    // Ten bytes including a NUL and 0xFF, so the copy must be byte-exact rather than text-based.
    WriteText(folder / "source", std::string("new\0bytes\xff", 10));
    EXPECT_TRUE(CopyWholeFile(folder / "source", folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), ReadText(folder / "source"));
}

TEST(FileText, Utf8BothWaysAndLatin1ForInvalidBytes) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // FromFileText and ToFileText must agree on every case. Valid UTF-8 passes unchanged; any byte
    // outside a valid sequence is taken as a Latin-1 character. For example, the lone 0xC3 becomes
    // C3 83, and the overlong C0 AF becomes C3 80 followed by C2 AF.
    const Case cases[] = {
        {"Profil \xC3\x9C", "Profil \xC3\x9C"},        // valid UTF-8 unchanged
        {"\xE4rger", "\xC3\xA4rger"},                  // Latin-1 byte
        {"\xC3", "\xC3\x83"},                          // cut sequence
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // surrogate
        {"\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},      // four bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromFileText(c.bytes), c.text);
        EXPECT_EQ(ToFileText(c.bytes), c.text);
        // Whatever bytes go in, the converted text must be valid UTF-8.
        EXPECT_TRUE(IsValidUtf8(FromFileText(c.bytes)));
    }
}

TEST(FileText, NonAsciiNameSurvivesAWriteAndRead) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    Json::Value root;
    // Mixed input: the valid Ü stays, and the trailing lone 0xE4 becomes C3 A4, as the final
    // expectation shows.
    root["profilename"] = ToFileText("Profil \xC3\x9C \xE4");
    ASSERT_TRUE(WriteJsonFile(path, root));
    Json::Value back;
    ASSERT_TRUE(ReadJsonFile(path, back));
    EXPECT_EQ(JsonString(back, "profilename"), "Profil \xC3\x9C \xC3\xA4");
}

// Texts carried along unread (a name from an older version's file) must not turn into
// garbage escapes when the file is rewritten.
TEST(FileText, InvalidBytesAreWrittenAsTheirLatin1Reading) {
    CTempFolder folder;
    const std::string path = folder / "p.Json";
    // Raw Latin-1 bytes in a value, in a key and inside an array, written as they would sit on
    // disk.
    WriteText(path, "{\"profilename\":\"\xE4rger\",\"\xDC\":[\"\xFF\"]}");
    Json::Value root;
    ASSERT_TRUE(ReadJsonFile(path, root));
    ASSERT_TRUE(WriteJsonFile(path, root));
    EXPECT_EQ(ReadText(path),
              "{\n   \"profilename\" : \"\\u00e4rger\",\n   \"\\u00dc\" : [ \"\\u00ff\" ]\n}\n\n");
}

TEST(CheckedReads, WrongTypesGiveTheFallback) {
    const Json::Value root = Parse(R"({
        "int": 7, "negative": -3, "double": 2.0, "fraction": 2.5, "huge": 99999999999,
        "text": "12", "true": true, "array": [1, {"x": 1}], "object": {"k": "v"},
        "null": null })");
    struct Case {
        const char* key;
        int asInt;
        int inRange;  // 0..10
        bool asBool;
        std::string asString;
        bool isArray, isObject;
    };
    // JsonInt accepts 2.0 as the integer 2; 2.5, 99999999999 (too big for int), text, true and
    // containers give the fallback -1. JsonIntIn also falls back outside 0..10, as -3 does.
    // JsonBool gives true for the integer-valued numbers and for true, and the fallback for the
    // rest. JsonString accepts only the string "12".
    const Case cases[] = {
        {"int", 7, 7, true, "-", false, false},
        {"negative", -3, -1, true, "-", false, false},
        {"double", 2, 2, true, "-", false, false},
        {"fraction", -1, -1, false, "-", false, false},
        {"huge", -1, -1, true, "-", false, false},
        {"text", -1, -1, false, "12", false, false},
        {"true", -1, -1, true, "-", false, false},
        {"array", -1, -1, false, "-", true, false},
        {"object", -1, -1, false, "-", false, true},
        {"null", -1, -1, false, "-", false, false},
        {"missing", -1, -1, false, "-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(JsonInt(root, c.key, -1), c.asInt);
        EXPECT_EQ(JsonIntIn(root, c.key, 0, 10, -1), c.inRange);
        EXPECT_EQ(JsonBool(root, c.key, false), c.asBool);
        EXPECT_EQ(JsonString(root, c.key, "-"), c.asString);
        // JsonArray and JsonObject never hand back a wrong type: a missing or wrong member reads
        // as an empty array or an empty object.
        EXPECT_EQ(JsonArray(root, c.key).size(), c.isArray ? 2u : 0u);
        EXPECT_TRUE(JsonArray(root, c.key).isArray());
        EXPECT_EQ(JsonObject(root, c.key).isMember("k"), c.isObject);
        // Reads inside a value of the wrong type: null, never an exception.
        EXPECT_TRUE(JsonMember(root[c.key], "x").isNull());
        EXPECT_TRUE(JsonElement(root[c.key], 5).isNull());
    }
    // Chained checked reads reach the object inside "array" and find x = 1.
    EXPECT_EQ(JsonInt(JsonElement(JsonArray(root, "array"), 1), "x", -1), 1);
    // A member read on a scalar root gives the fallback.
    EXPECT_EQ(JsonInt(Json::Value("scalar"), "x", -1), -1);
}

TEST(CheckedWrites, WrongTypedContainersAreReplaced) {
    Json::Value root = Parse(R"({"Device": {"a": 1}, "List": 5})");
    // An object where an array is wanted, and the number 5 where an object is wanted, are both
    // replaced with empty containers before use.
    JsonArrayMember(root, "Device").append(1);
    JsonObjectMember(root, "List")["k"] = 2;
    EXPECT_EQ(root, Parse(R"({"Device": [1], "List": {"k": 2}})"));
    Json::Value scalar("x");
    // The string is turned into an array padded with nulls up to index 2.
    EXPECT_TRUE(JsonSetElement(scalar, 2, 9));
    EXPECT_EQ(scalar, Parse("[null, null, 9]"));
    // An index of four billion is refused, and the array keeps its three elements.
    EXPECT_FALSE(JsonSetElement(scalar, 4000000000u, 1));  // no huge allocation
    EXPECT_EQ(scalar.size(), 3u);
}

TEST(MakeProfileUUID, FormatsTheInjectedLocalTime) {
    // The clock is injected so the output is fixed. Fields are joined by underscores with two
    // digits each, and milliseconds take three digits, e.g. 7 as 007.
    const auto clock = [] { return LocalTime{2022, 2, 1, 9, 5, 3, 7}; };
    EXPECT_EQ(MakeProfileUUID(clock), "2022_02_01_09_05_03_007");
    EXPECT_EQ(FormatProfileUUID({2021, 11, 19, 14, 3, 7, 45}), "2021_11_19_14_03_07_045");
    // A stamp taken from the real clock must also be a usable file stem.
    EXPECT_TRUE(IsSafeFileStem(MakeProfileUUID()));
}

// Only what could leave the folder, or cut the path short, is refused; names that
// were refused before for their characters or length are now taken as they are.
TEST(IsSafeFileStem, RefusesOnlyWhatCouldLeaveTheFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Refused: empty, "..", any slash or backslash, ".." inside a name, a colon and an embedded
    // NUL. Accepted: spaces, braces, non-ASCII UTF-8, 129 characters, a trailing dot and a lone
    // ".".
    const Case cases[] = {
        {"2021_11_19_14_03_07_045", true},
        {"velko_light.config", true},
        {"Macro-1", true},
        {"", false},
        {"..", false},
        {"../victim", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"..\\..\\x", false},
        {"a..b", false},
        {"c:x", false},
        {"a\\b", false},
        {"name with space", true},
        {std::string("a\0b", 3), false},
        {"\xC3\x9C", true},
        {std::string(129, 'a'), true},
        {"{3F2A 11B0-4C5D}", true},
        {"x.", true},
        {".", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeFileStem(c.name), c.safe) << c.name;
    // ForeignIdentifiers and RefusedIdentifiers are shared lists; the light and macro tests below
    // use them again.
    for (const std::string& name : ForeignIdentifiers()) EXPECT_TRUE(IsSafeFileStem(name)) << name;
    for (const std::string& name : RefusedIdentifiers()) EXPECT_FALSE(IsSafeFileStem(name)) << name;
}

}  // namespace
