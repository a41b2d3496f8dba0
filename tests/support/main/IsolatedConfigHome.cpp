// Linked into every test program: the program's preferences live in a temporary
// configuration folder for the whole run, and its logs (the guide logs) in a state
// folder inside it, so no test reads or changes the preferences or the logs of the
// person running the tests. Fixtures that need their own folders set them again.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class IsolatedConfigHome {
public:
    IsolatedConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scopecam-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    }
    ~IsolatedConfigHome() {
        if (folder_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

IsolatedConfigHome gIsolatedConfigHome;

}  // namespace
