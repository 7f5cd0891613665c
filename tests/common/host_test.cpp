/* Host services: libraries, commands, Wine detection, path helpers, whole
 * files and the cached names. */
#include "cs.h"
#include "cssys.h"
#include "harness/scratch.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

/* Runs the test body with a given separator, restoring the real one. */
struct SeparatorScope {
    // The separator in force when the scope began; the destructor puts it back even when an
    // expectation fails, so later tests are not left on the test's separator.
    char saved;
    explicit SeparatorScope(char sep) : saved(CSPathSep) { CSPathSep = sep; }
    ~SeparatorScope() { CSPathSep = saved; }
};

// A null value removes the variable: unsetenv on POSIX, and on Windows an empty value given to
// _putenv_s, which deletes it there.
static void SetDebugVariable(const char *value)
{
#ifdef _WIN32
    _putenv_s("ZODADAVE_DEBUG", value ? value : "");
#else
    if (value)
        setenv("ZODADAVE_DEBUG", value, 1);
    else
        unsetenv("ZODADAVE_DEBUG");
#endif
}

/* The path CSLoadLibrary tried, from its debug output. */
static std::string TriedPath(const char *file, const char *dir)
{
    // Debug output is on only around this one call and is switched off again below, so no other
    // test's stdout fills with it.
    SetDebugVariable("1");
    testing::internal::CaptureStdout();
    void *module = nullptr;
    char text[300];
    CSLoadLibrary(file, dir, text, sizeof text, &module);
    // Flushed before the capture ends so that text still in the C stdio buffer is caught too.
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    SetDebugVariable(nullptr);
    // The path lies between "Loading '" (9 characters) and the next quote followed by a newline:
    // "Loading 'D:\x\nolib.dll'\n" gives a = 0 and b = 22, so the text from 9 to 22 is
    // "D:\x\nolib.dll". If either marker is missing the result is empty, and the comparison fails.
    size_t a = out.find("Loading '"), b = out.find("'\n", a + 9);
    return a == std::string::npos || b == std::string::npos ? "" : out.substr(a + 9, b - a - 9);
}

// With a backslash separator, a directory ending in either separator gets no second one, an empty
// directory leaves the name bare, and a name that holds a separator or a drive colon is tried as
// given.
TEST(Library, PathsAndMissingLibrary)
{
    SeparatorScope sep('\\');
    EXPECT_EQ(TriedPath("nolib.dll", "D:\\x"), "D:\\x\\nolib.dll");
    EXPECT_EQ(TriedPath("nolib.dll", "D:\\x\\"), "D:\\x\\nolib.dll");
    EXPECT_EQ(TriedPath("nolib.dll", "D:/x/"), "D:/x/nolib.dll");
    EXPECT_EQ(TriedPath("nolib.dll", ""), "nolib.dll");
    /* A full path, whatever its separators, is never prefixed again. */
    EXPECT_EQ(TriedPath("C:\\mq\\bin\\nolib.dll", "D:\\x"), "C:\\mq\\bin\\nolib.dll");
    EXPECT_EQ(TriedPath("/opt/mq/lib/nolib.so", "D:\\x"), "/opt/mq/lib/nolib.so");
    EXPECT_EQ(TriedPath("C:nolib.dll", "D:\\x"), "C:nolib.dll");
    EXPECT_EQ(TriedPath("sub/nolib.dll", "D:\\x"), "sub/nolib.dll");

    char text[300] = {0};
    void *module = nullptr;
    int rc = CSLoadLibrary("ravolt_no_such_library.dll", nullptr, text, sizeof text, &module);
#ifdef _WIN32
    EXPECT_EQ(rc, 126);   /* the specified module could not be found */
#else
    // 2 is ENOENT, no such file.
    EXPECT_EQ(rc, 2);
#endif
    // The message must be more than a few characters, so real words came back rather than an empty
    // or truncated buffer.
    EXPECT_GT(strlen(text), 5u) << text;
    EXPECT_EQ(module, nullptr);
    /* No text buffer: the message goes to a private one. */
    EXPECT_EQ(CSLoadLibrary("ravolt_no_such_library.dll", nullptr, nullptr, 0, &module), rc);
    /* A path longer than a library path may be: refused with the
       system's code and its message, joined or given whole. */
#ifdef _WIN32
    const int tooLong = 206;   /* the filename or extension is too long */
#else
    const int tooLong = ENAMETOOLONG;
#endif
    char said[300];
    CSSysErrorText(tooLong, said, sizeof said);
    std::string longDir(600, 'd'), longName = std::string(570, 'n') + "/x.dll";
    // First the short name is joined to a 600-character directory; then, with no directory, the
    // 576-character name is used alone. Both must fail with the same code and exactly the system's
    // own text for it.
    for (const char *dir : {longDir.c_str(), (const char *)nullptr}) {
        text[0] = 0;
        EXPECT_EQ(CSLoadLibrary(dir ? "x.dll" : longName.c_str(), dir, text, sizeof text, &module), tooLong);
        EXPECT_STREQ(text, said);
    }
    EXPECT_GT(strlen(said), 5u) << said;

#ifdef _WIN32
    // ASSERT stops the test here, so the lookups below never run on a null module.
    ASSERT_EQ(CSLoadLibrary("kernel32.dll", nullptr, text, sizeof text, &module), 0);
#else
    ASSERT_EQ(CSLoadLibrary("libc.so.6", nullptr, text, sizeof text, &module), 0);
#endif
    // malloc is tried first and GetTickCount only when it is absent, so one line passes against
    // either libc or kernel32.
    EXPECT_NE(CSGetProcAddress(module, "malloc") ? (void *)1
              : CSGetProcAddress(module, "GetTickCount"), nullptr);
    EXPECT_EQ(CSGetProcAddress(module, "ravolt_no_such_entry"), nullptr);
}

static std::string ReadAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration; binary mode keeps
    // the bytes untranslated.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Command, InterpreterLinesAndFailures)
{
    // CSRunCommand allocates the error text; CSFreeMemAndClear frees it and sets the pointer back
    // to null, so each round checks a fresh one.
    char *err = nullptr;
    /* Lines that start nothing, and the text each leaves: only an empty
     * line is no command; blanks alone are run and the system refuses
     * them, with its code and its own words after it. */
    const struct { const char *line, *text; } failing[] = {
        { "", "No command supplied" },
        { "   ", "Command failed RC(2) " },
        { "  ravolt_no_such_program_xyz arg", "Command failed RC(2) " },
    };
    for (const auto &f : failing) {
        std::string line = f.line;
        EXPECT_EQ(CSRunCommand(line.data(), 0, nullptr, &err), 0) << "[" << f.line << "]";
        ASSERT_NE(err, nullptr) << "[" << f.line << "]";
        // rfind with position 0 is a starts-with test.
        EXPECT_EQ(std::string(err).rfind(f.text, 0), 0u) << "[" << f.line << "] " << err;
        // A line that was actually run must carry the system's words after the prefix; the empty
        // line's text must be exactly the prefix.
        if (*f.line)
            EXPECT_GT(strlen(err), strlen(f.text)) << "[" << f.line << "] " << err;
        else
            EXPECT_STREQ(err, f.text);
        CSFreeMemAndClear(&err);
    }

    fs::path dir = ScratchFolder("cmd");
    fs::path out = dir / "out.txt";
    // The command line is rewritten in place: "cmd /c " (7 characters) becomes "/c" followed by
    // five blanks, and the rest stays untouched, so the length does not change.
    std::string line = "cmd /c echo hello> \"" + out.string() + "\"";
    std::string buf = line;
    CSHANDLE proc = nullptr;
    // A return of 1 means the process started and its handle came back in proc, with no error
    // text.
    ASSERT_EQ(CSRunCommand(buf.data(), CSRUN_HIDDEN, &proc, &err), 1) << (err ? err : "");
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(buf.substr(0, 7), "/c     ");    /* the switch given once */
    EXPECT_EQ(buf.substr(7), line.substr(7));
    ASSERT_NE(proc, nullptr);
    // The wait is bounded, so a hung child fails the test instead of stalling it.
    EXPECT_EQ(CSWaitEvent(&proc, 20000), CSWAIT_DONE);
    CSCloseHandle(&proc);
    EXPECT_EQ(ReadAll(out).substr(0, 5), "hello");

    std::string plain = "cmd echo again> \"" + (dir / "two.txt").string() + "\"";
    ASSERT_EQ(CSRunCommand(plain.data(), 0, &proc, &err), 1) << (err ? err : "");
    // Without a switch, "cmd " (4 characters) is replaced by "/c" and two blanks, so the switch is
    // supplied.
    EXPECT_EQ(plain.substr(0, 4), "/c  ");
    EXPECT_EQ(CSWaitEvent(&proc, 20000), CSWAIT_DONE);
    CSCloseHandle(&proc);
    EXPECT_EQ(ReadAll(dir / "two.txt").substr(0, 5), "again");
    ScratchRemove(dir.string());
}

TEST(Host, WineDetection)
{
    // The platform is initialised first, so the Wine flag and the separators checked below are
    // set.
    CSInitPlatform();
#ifdef _WIN32
    /* The Windows tests run under Wine. */
    if (getenv("WINEPREFIX") || getenv("WINELOADER")) {
        EXPECT_EQ(CSIsWine(), 1);
        EXPECT_EQ(CSRunningOnWine, 1);
        EXPECT_EQ(CSPathSep, '/');
        EXPECT_STREQ(CSPathSepString, "/");
    }
#else
    EXPECT_EQ(CSIsWine(), 0);
    EXPECT_EQ(CSPathSep, '/');
#endif
    EXPECT_STRNE(CSGetComputerName(), "");
    EXPECT_STRNE(CSGetUserName(), "");
    // This compares the pointers themselves: both calls must return the same cached buffer.
    EXPECT_EQ(CSGetUserName(), CSGetUserName());
}

TEST(Host, PathHelpers)
{
    // A separator on either side is used once, a forward slash is kept as given, an empty first
    // part yields a leading separator, and the output may be the first input.
    SeparatorScope sep('\\');
    char out[100];
    CSAppendPath(out, "a\\", "\\b");
    EXPECT_STREQ(out, "a\\b");
    CSAppendPath(out, "a", "b");
    EXPECT_STREQ(out, "a\\b");
    CSAppendPath(out, "a/", "b");
    EXPECT_STREQ(out, "a/b");
    CSAppendPath(out, "a", "/b");
    EXPECT_STREQ(out, "a/b");
    CSAppendPath(out, "", "b");
    EXPECT_STREQ(out, "\\b");
    CSAppendPath(out, "dir", "");
    EXPECT_STREQ(out, "dir");
    strcpy(out, "x");
    CSAppendPath(out, out, "y");
    EXPECT_STREQ(out, "x\\y");

    // A leading Z: in either case is dropped and its backslashes turned into slashes; any other
    // drive keeps its letter.
    char p1[] = "Z:\\home\\u\\f.txt", p2[] = "D:\\a", p3[] = "z:/x";
    CSNormalisePath(p1);
    CSNormalisePath(p2);
    CSNormalisePath(p3);
    EXPECT_STREQ(p1, "/home/u/f.txt");
    EXPECT_STREQ(p2, "D:/a");
    EXPECT_STREQ(p3, "/x");

    char dir[100], name[100];
    int rel, drive;
    // A last part without a dot is taken as a directory, so the name stays empty and the path
    // counts as relative.
    CSParseFileSpec("dir\\sub", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "dir\\sub");
    EXPECT_STREQ(name, "");
    EXPECT_EQ(rel, 1);
    CSParseFileSpec("C:\\john.doe\\sub", 0, dir, name, &rel, &drive);   /* a dot above is no file's */
    EXPECT_STREQ(dir, "C:\\john.doe\\sub");
    EXPECT_STREQ(name, "");
    CSParseFileSpec("dir\\f.txt", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "dir");
    EXPECT_STREQ(name, "f.txt");
    // Leading blanks are skipped before parsing.
    CSParseFileSpec("  f.txt", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(name, "f.txt");
    EXPECT_EQ(rel, 1);
    EXPECT_EQ(drive, 0);
    // A trailing separator is removed from the directory, and the drive letter sets drive.
    CSParseFileSpec("C:\\data\\", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "C:\\data");
    EXPECT_EQ(rel, 0);
    EXPECT_EQ(drive, 1);
    /* Either separator marks an absolute directory on every host. */
    CSParseFileSpec("/home/u/f.txt", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "/home/u");
    EXPECT_EQ(rel, 0);
    CSParseFileSpec("\\srv\\f", 1, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "\\srv");
    EXPECT_STREQ(name, "f");
    EXPECT_EQ(rel, 0);
    CSParseFileSpec("", 0, dir, name, &rel, &drive);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(name, "");
}

TEST(Host, FileLoadEndsWithNul)
{
    fs::path p = ScratchPath("fileload.bin");
    {
        std::ofstream o(p, std::ios::binary);
        // Five bytes with a NUL in the middle; len starts at 99 to show that the call overwrites
        // it.
        o.write("ab\0cd", 5);
    }
    FILE *f = fopen(p.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    size_t len = 99;
    char *block = CSFileLoad(f, &len);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(memcmp(block, "ab\0cd", 5), 0);
    // One NUL past the loaded length, so the block also reads as a C string.
    EXPECT_EQ(block[5], 0);
    EXPECT_STREQ(block + 3, "cd");
    CSFreeMem(block);
    fclose(f);
    {
        // Truncating the file leaves it empty; the load must still return a block, with length 0
        // and a NUL.
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
    }
    f = fopen(p.string().c_str(), "rb");
    block = CSFileLoad(f, &len);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(block[0], 0);
    CSFreeMem(block);
    fclose(f);
    fs::remove(p);
}

/* Thread ids: the system's own id of each thread, the same at every ask
 * (a lock compares them to know its holder), and a forked child's its
 * own, never the id its parent thread had kept. */
TEST(Host, ThreadIds)
{
    uint32_t self = CSSysThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(CSSysThreadId(), self);
    uint32_t other = 0, otherAgain = 0;
    std::thread t([&] {
        other = CSSysThreadId();
        otherAgain = CSSysThreadId();
    });
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);
    EXPECT_EQ(otherAgain, other);
#ifdef _WIN32
    EXPECT_EQ(self, (uint32_t)GetCurrentThreadId());
#else
    EXPECT_EQ(self, (uint32_t)syscall(SYS_gettid));
    // The child's memory is not shared with the parent, so its ids come back through the pipe.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint32_t ids[2] = { CSSysThreadId(), (uint32_t)syscall(SYS_gettid) };
        ssize_t n = write(pipeFds[1], ids, sizeof ids);
        // _exit skips atexit handlers and the test framework's teardown in the child.
        _exit(n == (ssize_t)sizeof ids ? 0 : 1);
    }
    uint32_t ids[2] = {};
    EXPECT_EQ(read(pipeFds[0], ids, sizeof ids), (ssize_t)sizeof ids);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // In the child the call agrees with gettid and differs from the parent's id, and the parent's
    // own id is unchanged by the fork.
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0], self);
    EXPECT_EQ(CSSysThreadId(), self);
#endif
}
