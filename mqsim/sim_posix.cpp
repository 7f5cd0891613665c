/* Host services of the stand-in on POSIX systems: the owner lock of a
 * queue manager's folder, atomic file replacement, user and program, the
 * thread mark, sockets of the local channel. */
#include "sim.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Takes the exclusive owner lock through flock on owner.lock in the folder, creating the file if
// needed. LOCK_NB makes a lock held by another open of the file fail at once rather than wait.
void *SimHostLockDir(const std::string &dir)
{
    std::string path = dir + "/owner.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    // The lock lasts while the descriptor stays open. Adding 1 keeps descriptor 0 from reading as
    // null, which means "not owner": descriptor 0 becomes (void *)1, and SimHostUnlockDir closes 1
    // - 1 = 0.
    return (void *)(intptr_t)(fd + 1);
}

void SimHostUnlockDir(void *lock)
{
    if (lock)
        close((int)(intptr_t)lock - 1);
}

int SimHostReplace(const std::string &from, const std::string &to)
{
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int SimHostMkdir(const std::string &dir)
{
    // A mkdir that fails while the path already exists still counts as success, so repeated calls
    // return 0.
    return mkdir(dir.c_str(), 0755) == 0 || access(dir.c_str(), F_OK) == 0 ? 0 : -1;
}

std::string SimHostUser(void)
{
    struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : "unknown";
}

std::string SimHostProgram(void)
{
    char buf[4096];
    // readlink does not terminate the text, so one byte is kept back for the terminator. Any
    // failure reading /proc/self/exe gives "unknown".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "unknown";
    buf[n] = 0;
    const char *slash = strrchr(buf, '/');
    return slash ? slash + 1 : buf;
}

std::string SimHostEnv(const char *name)
{
    const char *v = getenv(name);
    return v ? v : "";
}

/* The native build links the library statically: nothing to pin. */
void SimHostPinModule(void)
{
}

/* The thread mark: natively thread_local is the system's own. */
static thread_local bool marked;

void SimHostMarkThread(void)
{
    // The mark is per thread and starts false in each new thread, so only threads that call this
    // ever read as marked.
    marked = true;
}

bool SimHostThreadMarked(void)
{
    return marked;
}

/* ---- sockets of the local channel ---------------------------------------- */

/* A stream socket and the loopback address with a port (0: any). */
static int Loopback(sockaddr_in *a, int port)
{
    *a = sockaddr_in();
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons((uint16_t)port);
    // The address is filled even when socket fails, so callers must check for a result below 0.
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

SimSocket SimHostListen(int *port)
{
    sockaddr_in a;
    int s = Loopback(&a, 0);
    if (s < 0)
        return -1;
    socklen_t len = sizeof a;
    // Binding port 0 lets the system pick a free port, and getsockname then reads which one it
    // chose.
    if (bind(s, (sockaddr *)&a, sizeof a) != 0 || listen(s, 64) != 0 || getsockname(s, (sockaddr *)&a, &len) != 0) {
        close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

/* Small writes go out at once, not held for the peer's acknowledgement. */
static void NoDelay(int s)
{
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SimSocket SimHostAccept(SimSocket s)
{
    for (;;) {
        // An accept interrupted by a signal is retried; any other failure returns -1.
        int c = accept4((int)s, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0)
            NoDelay(c);
        if (c >= 0 || errno != EINTR)
            return c < 0 ? -1 : c;
    }
}

SimSocket SimHostConnect(int port)
{
    sockaddr_in a;
    int s = Loopback(&a, port);
    if (s < 0)
        return -1;
    if (connect(s, (sockaddr *)&a, sizeof a) != 0) {
        close(s);
        return -1;
    }
    NoDelay(s);
    return s;
}

bool SimHostSendAll(SimSocket s, const void *p, size_t n)
{
    const char *b = (const char *)p;
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE. A result of 0
        // also fails, so the loop cannot spin.
        ssize_t k = send((int)s, b, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        b += k;
        n -= (size_t)k;
    }
    return true;
}

long SimHostRecvSome(SimSocket s, void *p, size_t n)
{
    for (;;) {
        ssize_t k = recv((int)s, p, n, 0);
        // Returns 0 on orderly close and -1 on error, retrying only EINTR.
        if (k >= 0 || errno != EINTR)
            return (long)k;
    }
}

bool SimHostRecvAll(SimSocket s, void *p, size_t n)
{
    char *b = (char *)p;
    while (n > 0) {
        long k = SimHostRecvSome(s, b, n);
        // If the peer closes before n bytes have arrived, the bytes already read are lost to the
        // caller.
        if (k <= 0)
            return false;
        b += k;
        n -= (size_t)k;
    }
    return true;
}

void SimHostShutdownSocket(SimSocket s)
{
    // Shutdown wakes a thread blocked in recv with 0 while the descriptor stays valid until
    // SimHostCloseSocket.
    shutdown((int)s, SHUT_RDWR);
}

void SimHostCloseSocket(SimSocket s)
{
    if (s >= 0)
        close((int)s);
}

int SimHostRemove(const std::string &path)
{
    return unlink(path.c_str());
}
