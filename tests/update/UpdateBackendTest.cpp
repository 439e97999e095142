// Where the update page's work goes without a window: no server configured, installers
// that are or are not native programs, and version texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/update/TestHttpServer.h"
#include "update/UpdateBackend.h"

namespace {

// With no server configured, the backend answers with the no-link text and reports progress once
// as (0, 0). It writes no file and refuses even a complete result.
TEST(ServerUpdateBackend, WithoutAServerNothingIsAskedOrDownloaded) {
    CServerUpdateBackend backend(std::nullopt);
    CManualResetEvent stop;
    UpdateListEntry entry = UpdateModelTable()[0];
    entry.version = 0x0107;
    EXPECT_EQ(backend.Request(entry, stop).name, kNoLinkServerText);
    std::vector<std::pair<double, double>> calls;
    CTempFolder folder;
    const DownloadResult result = backend.Download(
        "https://127.0.0.1/x.exe", folder / "x.exe",
        [&](double total, double received) { calls.emplace_back(total, received); }, stop);
    EXPECT_NE(result.outcome, DownloadOutcome::Complete);
    // Exactly one progress report is expected, with zero total and zero received.
    EXPECT_EQ(calls, (std::vector<std::pair<double, double>>{{0, 0}}));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.exe"));
    EXPECT_FALSE(backend.MayHandOn({DownloadOutcome::Complete, 10, 10, "127.0.0.1"}));
    CServerUpdateService service(std::nullopt);
    EXPECT_EQ(service.Ask(entry, stop).text, kNoLinkServerText);
}

// The background check's service over a real server: the answer's name and status, and
// "NO_LINK_SERVER" once nothing listens.
TEST(ServerUpdateService, AsksTheServerWithTheEntrysKey) {
    CTempFolder folder;
    CTestCertificates certificates(folder / "ca.pem");
    UpdateListEntry entry = UpdateModelTable()[0];
    entry.version = 0x0107;
    CManualResetEvent stop;
    std::string origin;
    {
        // The server lives in this inner scope. Once it is destroyed the same origin has no
        // listener, so a new service gets the no-link text.
        CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &certificates);
        origin = server.Origin();
        // The two queued answers serve the two Asks in order: the first Ask sees version "0108"
        // and the second sees "0107".
        server.Queue({OkResponse(R"({"name":"M21","version":"0108","path":"x"})")});
        server.Queue({OkResponse(R"({"name":"M21","version":"0107","path":"x"})")});
        CServerUpdateService service(MakeUpdateServer(origin + "/api/", folder / "ca.pem"));
        const UpdateAnswer newer = service.Ask(entry, stop);
        EXPECT_EQ(newer.text, "M21");
        EXPECT_EQ(newer.status, kUpdateInfoNewer);
        EXPECT_EQ(service.Ask(entry, stop).status, kUpdateInfoCurrent);
        const std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        // The expected body ends with a NUL byte, appended as a char because a string literal
        // would stop at it.
        EXPECT_EQ(requests[0].body,
                  std::string("app_key=VELKO_1_RT40C07B_TOLMI Q318 Driver_1&version=107") + '\0');
    }
    CServerUpdateService gone(MakeUpdateServer(origin + "/api/", folder / "ca.pem"));
    EXPECT_EQ(gone.Ask(entry, stop).text, kNoLinkServerText);
}

// Windows installers and scripts are refused; a native program starts and is followed
// until it ends.
TEST(NativeInstaller, OnlyANativeProgramIsStarted) {
    CTempFolder folder;
    const std::string windowsInstaller = folder / "setup.exe";
    // This file starts like a Windows executable. The script would create "ran" if it were
    // executed. A missing file is refused too.
    WriteText(windowsInstaller, std::string("MZ\x90\0\x03", 5) + std::string(200, '\0'));
    const std::string script = folder / "script.exe";
    WriteText(script, "#!/bin/sh\ntouch " + (folder / "ran") + "\n");
    for (const std::string& file : {windowsInstaller, script, folder / "missing.exe"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(StartNativeProgram(file).started);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));

    // Any small native program will do; a copy stands for the downloaded installer.
    const std::string native = folder / "firmware.exe";
    // /bin/true exits at once, so running() turns false within WaitUntil's wait.
    std::filesystem::copy_file("/bin/true", native);
    InstallerStart start = StartNativeProgram(native);
    ASSERT_TRUE(start.started);
    ASSERT_TRUE(start.running);
    EXPECT_TRUE(WaitUntil([&] { return !start.running(); }));
    EXPECT_FALSE(start.running());
}

TEST(VersionText, LosesItsDotsOrCountsAsZero) {
    // Dots are dropped before the digits are read, so "1.10.0" gives 1100. Empty text or any other
    // non-digit, such as "-beta" or a minus sign, gives 0.
    const std::pair<const char*, int> cases[] = {
        {"1.0.7", 107}, {"1.10.0", 1100}, {"107", 107}, {"", 0}, {"1.0.7-beta", 0}, {"-1", 0},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(VersionNumberFromText(text), number) << text;
}

}  // namespace
