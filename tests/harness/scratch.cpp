/* Scratch folders made by the process that uses them (scratch.h). */
#include "harness/scratch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

/* The folders made and not yet removed, kept for the whole run (a
 * static destructor may still ask to remove one). */
struct Made {
    std::mutex lock;
    std::vector<std::string> dirs;
};

static Made &TheMade(void);

/* At the process's end, every folder still there goes. */
static void RemoveMade(void)
{
    Made &made = TheMade();
    std::lock_guard<std::mutex> g(made.lock);
    for (const std::string &dir : made.dirs) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    made.dirs.clear();
}

static Made &TheMade(void)
{
    static Made *made = [] {
        atexit(RemoveMade);
        return new Made;
    }();
    return *made;
}

std::string ScratchFolder(const char *what, const std::string &under)
{
    static std::atomic<unsigned> n;
    std::error_code ec;
    fs::path base = under.empty() ? fs::temp_directory_path(ec) : fs::path(under);
    if (ec)
        return "";
    Made &made = TheMade();
    for (int tries = 0; tries < 100000; tries++) {
        fs::path dir = base / ("ravolt-" + std::string(what) + "-" + std::to_string((long)getpid()) + "-" +
                               std::to_string(n++));
        /* true only for the one who made it: a folder already there,
           another process's or one an earlier run left, is passed over */
        if (fs::create_directory(dir, ec)) {
            std::lock_guard<std::mutex> g(made.lock);
            made.dirs.push_back(dir.string());
            return made.dirs.back();
        }
        if (ec)
            return "";
    }
    return "";
}

std::string ScratchPath(const std::string &name)
{
    static std::string dir = ScratchFolder("test");
    return (fs::path(dir) / name).string();
}

void ScratchRemove(const std::string &dir)
{
    Made &made = TheMade();
    {
        std::lock_guard<std::mutex> g(made.lock);
        auto at = std::find(made.dirs.begin(), made.dirs.end(), dir);
        if (at == made.dirs.end())
            return;                     /* never removes what it did not make */
        made.dirs.erase(at);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
