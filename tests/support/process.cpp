/*
 * Starts a program with fork and execv, gathers what it prints through two pipes and reports how
 * it ended; a small TCP client for one request and one reply stands beside it. A status_ of -2
 * means that the child has not been reaped yet, and the waiting methods, signal and the destructor
 * all depend on it. The waiting methods alternate between emptying the pipes and a non-blocking
 * waitpid, so the child does not stall on a full pipe meanwhile. Output is collected only during
 * those calls.
 */
#include "tests/support/process.h"
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
}  // namespace

std::string QrvBinary() { return std::string(QRV_BINARY_DIR) + "/qrv"; }
std::string QrvctlBinary() { return std::string(QRV_BINARY_DIR) + "/qrvctl"; }

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers and
        // flushing the stdio buffers that fork copied from the parent.
        _exit(127);
    }
    // The parent gives up its copies of the write ends, because a pipe reports its end only after
    // every writer has closed it.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
    // A reaped child must not be signalled: the system may have given its number to another
    // process.
    if (pid_ > 0 && status_ == -2) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

// Makes one poll and at most one read of 4096 bytes per pipe, so data can remain afterwards and
// callers repeat the call. At the end of a pipe read returns 0 and nothing is appended.
void ChildProcess::drain(int timeoutMs) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) (i == 0 ? out_ : err_).append(buffer, size_t(n));
    }
}

std::string ChildProcess::waitForLine(const std::string& prefix, double timeoutSeconds) {
    const auto start = Clock::now();
    while (Since(start) < timeoutSeconds) {
        // Each round searches the collected output from its beginning, so a line printed before
        // this call, or returned by an earlier one, matches again.
        size_t pos = 0;
        while (pos < out_.size()) {
            size_t end = out_.find('\n', pos);
            // An unfinished last line is left for a later round, when its end may have arrived.
            if (end == std::string::npos) break;
            std::string line = out_.substr(pos, end - pos);
            if (line.rfind(prefix, 0) == 0) return line;
            pos = end + 1;
        }
        // Tested after the search, so that the output drained when the process ended is still
        // searched if time remains.
        if (status_ != -2) return "";
        drain(50);
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            drain(0);
            drain(0);
        }
    }
    return "";
}

int ChildProcess::wait(double timeoutSeconds) {
    const auto start = Clock::now();
    while (status_ == -2) {
        drain(20);
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (Since(start) > timeoutSeconds) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = -1;
        }
    }
    // Collects what the child left in the pipes, up to 50 * 4096 = 204800 bytes for each stream,
    // without waiting for more.
    for (int i = 0; i < 50; ++i) drain(0);
    return status_;
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && status_ == -2) kill(pid_, sig);
}

RunResult Run(const std::string& program, const std::vector<std::string>& args, double timeoutSeconds) {
    ChildProcess child(program, args);
    const int status = child.wait(timeoutSeconds);
    return RunResult{status, child.output(), child.errors()};
}

std::string TcpRequest(const std::string& url, const std::string& request, double timeoutSeconds) {
    const size_t colon = url.rfind(':');
    const size_t host = url.find("://");
    // The last colon precedes the port, as the scheme has a colon too. With a three-letter scheme
    // the address starts at 3 + 3 = 6; a colon at 15 then gives it 15 - 6 = 9 characters.
    const std::string address = url.substr(host == std::string::npos ? 0 : host + 3, colon - (host == std::string::npos ? 0 : host + 3));
    const int port = std::stoi(url.substr(colon + 1));
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return "";
    }
    const std::string line = request + "\n";
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a SIGPIPE
    // that would end the test program.
    send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string reply;
    const auto start = Clock::now();
    while (reply.find('\n') == std::string::npos && Since(start) < timeoutSeconds) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 50 ms lets the loop check the time-out even when nothing arrives.
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[65536];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
}

}  // namespace test
