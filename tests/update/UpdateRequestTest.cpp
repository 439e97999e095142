/*
 * Tests how an update server's JSON answer fills an UpdateInfo record, how the request body and
 * app key are built from a device's version, which update server bases are accepted, and when a
 * finished download may be passed on. Each test calls one free function directly with fixed
 * inputs, so the tests share no state and can run in any order. The table-driven tests loop over
 * case arrays under SCOPED_TRACE, so a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "update/UpdateRequest.h"

namespace {

// One row of the answer table: the answer text, the installed version, whether versions of this
// kind are written in hex, and the status and version texts expected afterwards.
struct AnswerCase {
    const char* answer;
    int version;
    bool hex;
    int status;
    const char* current;
    const char* newer;
};

TEST(UpdateAnswer, DecidesOnANewerVersionByTheNumberOfItsKind) {
    // With hex set, 0x0107 shows as "V0107" and the answer "0108" reads as 0x108, which is larger,
    // so the status is newer. In decimal, 107 against 108 is also newer, and the new version then
    // shows the version_name text.
    const AnswerCase cases[] = {
        {R"({"version":"0108"})", 0x0107, true, kUpdateInfoNewer, "V0107", "V0108"},
        {R"({"version":"0107"})", 0x0107, true, kUpdateInfoCurrent, "V0107", "V0107"},
        {R"({"version":"108","version_name":"V1.0.8"})", 107, false, kUpdateInfoNewer, "V107",
         "V1.0.8"},
        {R"({"version":"abc"})", 107, false, kUpdateInfoCurrent, "V107", ""},
        // Past 32 bits the number saturates and reads as -1: never newer.
        {R"({"version":"fffffffff"})", 0x0107, true, kUpdateInfoCurrent, "V0107", "Vfffffffff"},
        // A "version" that is not a text counts as none.
        {R"({"version":108})", 107, false, kUpdateInfoCurrent, "V107", ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // ReadUpdateAnswer fills the record in place, so each case starts from a fresh UpdateInfo.
        UpdateInfo info;
        ReadUpdateAnswer(c.answer, c.version, c.hex, info);
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.currentVersion, c.current);
        EXPECT_EQ(info.newVersion, c.newer);
    }
}

TEST(UpdateAnswer, TakesEveryMemberOfAFullAnswer) {
    UpdateInfo info;
    ReadUpdateAnswer(R"({"device_id":1,"name":"Q318 Driver","version_name":"V1.0.8",)"
                     R"("version":"108","path":"https://u.example.com/f/setup.exe"})",
                     107, false, info);
    EXPECT_EQ(info.deviceId, 1);
    EXPECT_EQ(info.name, "Q318 Driver");
    EXPECT_EQ(info.versionName, "V1.0.8");
    EXPECT_EQ(info.downloadAddress, "https://u.example.com/f/setup.exe");
    EXPECT_EQ(info.status, kUpdateInfoNewer);
}

TEST(UpdateAnswer, LeavesTheRecordUnansweredWhenTheTextIsNoObject) {
    // An empty text, a bare word, an array, a cut-off object and a bare string all fail to read as
    // an object. The status stays 0 and even the current version is left empty.
    for (const char* answer : {"", "NO_LINK_SERVER", "[1,2]", "{\"version\":", "\"0108\""}) {
        SCOPED_TRACE(answer);
        UpdateInfo info;
        ReadUpdateAnswer(answer, 0x0107, true, info);
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.name, "");
        EXPECT_EQ(info.currentVersion, "");
    }
}

TEST(UpdateRequestBody, EndsInTheVersionOfItsKindAndOneZeroByte) {
    using namespace std::string_literals;
    // 263 is 0x107, so the hex kind sends "107" and the decimal kind sends "263". The s suffix
    // keeps the trailing zero byte inside the compared string.
    EXPECT_EQ(UpdateRequestBody("K", 263, true), "app_key=K&version=107\0"s);
    EXPECT_EQ(UpdateRequestBody("K", 263, false), "app_key=K&version=263\0"s);
}

TEST(AppKey, JoinsTheRowOrIsNullForAnUnreadVersion) {
    UpdateListEntry row{3, 2, 0x0107, "VELKO", "Q318", "TOLMI Q318", "Q318", ""};
    // The key joins the row's fourth, first, fifth, sixth and second fields with underscores. A
    // version of 0 means unread and gives "NULL" instead.
    EXPECT_EQ(MakeAppKey(row), "VELKO_3_Q318_TOLMI Q318_2");
    row.version = 0;
    EXPECT_EQ(MakeAppKey(row), "NULL");
}

// One server row: the configured base, whether it is accepted, the stored base with a slash added
// if missing, and whether plain http is allowed because the host is a loopback.
struct ServerCase {
    const char* base;
    bool accepted;
    const char* storedBase;
    bool loopbackHttp;
};

TEST(UpdateServerSetting, AcceptsHttpsOrHttpOnLoopbackOnly) {
    const ServerCase cases[] = {
        {"https://updates.example.com/api/", true, "https://updates.example.com/api/", false},
        {"https://updates.example.com/api", true, "https://updates.example.com/api/", false},
        {"http://127.0.0.1:8080/api/", true, "http://127.0.0.1:8080/api/", true},
        {"http://localhost/api/", true, "http://localhost/api/", true},
        {"http://updates.example.com/api/", false, "", false},
        {"file:///srv/api/", false, "", false},
        {"ftp://updates.example.com/api/", false, "", false},
        {"updates.example.com/api/", false, "", false},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.base);
        const std::optional<UpdateServer> server = MakeUpdateServer(c.base, "");
        // ASSERT ends the case before the optional is dereferenced when acceptance differs from
        // the expectation.
        ASSERT_EQ(server.has_value(), c.accepted);
        if (!server) continue;
        EXPECT_EQ(server->base, c.storedBase);
        EXPECT_EQ(server->policy.allowLoopbackHttp, c.loopbackHttp);
    }
}

TEST(UpdateServerSetting, IsReadFromTheSettingsFileAndAbsentByDefault) {
    const CTempFolder folder;
    // The folder exists but the file is not yet written, so no server is configured.
    EXPECT_FALSE(ReadUpdateServer(CSettingsStore(folder / "settings.ini")).has_value());
    const std::string file = folder.Write("settings.ini",
                                          "[General]\nUPDATE_SERVER=https://u.example.com/api/\n"
                                          "UPDATE_CA_FILE=/etc/tolmi/ca.pem\n");
    const std::optional<UpdateServer> server = ReadUpdateServer(CSettingsStore(file));
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->base, "https://u.example.com/api/");
    // The host is the base without its scheme and path.
    EXPECT_EQ(server->host, "u.example.com");
    EXPECT_EQ(server->policy.caFile, "/etc/tolmi/ca.pem");
}

TEST(DownloadHandOn, NeedsACompleteFileOfTheAnnouncedSizeFromTheServersHost) {
    // The base host has a capital U, yet a download from the lower-case host is accepted, so hosts
    // compare without regard to case.
    const UpdateServer server = *MakeUpdateServer("https://U.example.com/api/", "");
    const DownloadResult complete{DownloadOutcome::Complete, 2048, 2048, "u.example.com"};
    EXPECT_TRUE(MayHandOn(complete, server));
    DownloadResult other = complete;
    other.host = "cdn.example.net";
    EXPECT_FALSE(MayHandOn(other, server));
    // A truncated download of 1000 of 2048 bytes is refused even though its host matches.
    DownloadResult cut = complete;
    cut.outcome = DownloadOutcome::Truncated;
    cut.received = 1000;
    EXPECT_FALSE(MayHandOn(cut, server));
}

}  // namespace
