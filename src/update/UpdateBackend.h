#pragma once
// The update page's way out: the configured update server for answers and downloads,
// the desktop for the program's own installer, and a started process for a firmware
// installer that is a native program.
#include <optional>

#include "update/UpdatePage.h"
#include "update/UpdateRequest.h"
#include "update/UpdateService.h"

class CServerUpdateBackend : public IUpdateBackend {
public:
    // Without a server every request answers "NO_LINK_SERVER" and nothing is downloaded.
    explicit CServerUpdateBackend(std::optional<UpdateServer> server);

    UpdateInfo Request(const UpdateListEntry& entry, const CManualResetEvent& stop) override;
    DownloadResult Download(const std::string& url, const std::string& file,
                            const DownloadProgress& progress,
                            const CManualResetEvent& stop) override;
    bool MayHandOn(const DownloadResult& download) override;
    InstallerStart StartInstaller(const std::string& file, bool programInstaller,
                                  const CManualResetEvent& stop) override;
    bool HasServer() const override { return m_server.has_value(); }

private:
    std::optional<UpdateServer> m_server;
};

// The main window's background check over the same server.
class CServerUpdateService final : public IUpdateService {
public:
    explicit CServerUpdateService(std::optional<UpdateServer> server);
    UpdateAnswer Ask(const UpdateListEntry& entry, const CManualResetEvent& stop) override;

private:
    CServerUpdateBackend m_backend;
};

// Starts `file` when it is a native program (an ELF file), made executable for the user
// first, with no input or output; not followed further than whether it still runs.
InstallerStart StartNativeProgram(const std::string& file);
