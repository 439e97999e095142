// The device models hand their threads' results to the UI thread through its event
// queue: one core application object for the whole run, no widgets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace {

class CApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "mouse_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

// gtest owns registered environments.
[[maybe_unused]] testing::Environment* const g_application =
    testing::AddGlobalTestEnvironment(new CApplicationEnvironment);

}  // namespace
