// Runs a program of the build as a child process, for tests of the command line and of the
// endpoints seen from outside.
#pragma once

#include <string>
#include <vector>

namespace test {

class ChildProcess {
  public:
    // Starts `program` (a path) with `args`; its standard output and error are captured.
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until standard output holds a line starting with `prefix` and returns the line
    // (without its end); "" after the time-out or when the process ended first.
    std::string waitForLine(const std::string& prefix, double timeoutSeconds = 30.0);
    // Waits for the process to end; its exit status, or -1 after the time-out (then killed), or
    // 128 + signal number when a signal ended it.
    int wait(double timeoutSeconds = 60.0);
    void signal(int sig);
    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }
    int pid() const { return pid_; }

  private:
    void drain(int timeoutMs);
    int pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    int status_ = -2;
};

// Runs a program to its end; exit status, standard output and error.
struct RunResult {
    int status;
    std::string out, err;
};
RunResult Run(const std::string& program, const std::vector<std::string>& args, double timeoutSeconds = 60.0);

// The qrv and qrvctl binaries of this build.
std::string QrvBinary();
std::string QrvctlBinary();

// A line-based TCP client (the control channel): sends one request, waits for one reply line.
std::string TcpRequest(const std::string& url, const std::string& request, double timeoutSeconds = 30.0);

}  // namespace test
