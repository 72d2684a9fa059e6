// A program run as a child process by a test, as a user runs it from a shell: its standard
// output and standard error read through pipes, its exit status, and, when asked for, a
// pseudo-terminal as its standard input that the test types into (otherwise /dev/null).
// Shared by the tests of updater-cli over the stand-in library and over the emulated USB bus.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace updater::testing
{

struct ChildResult
{
    int exit = -1; // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

class ChildProcess
{
public:
    // argv[0] is the program's path; env is set in the child on top of the test's own. With
    // errorsOnTerminal, standard error goes to the terminal too (what the terminal shows is then
    // read as `err`, typed input echoed and line ends as \r\n).
    ChildProcess(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env, bool terminal = false,
                 bool errorsOnTerminal = false)
    {
        terminal = terminal || errorsOnTerminal;
        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        int slave = -1;
        if (terminal)
        {
            EXPECT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        }
        pid_ = fork();
        if (pid_ == 0)
        {
            const int in = terminal ? slave : open("/dev/null", O_RDONLY);
            if (terminal) setsid(), ioctl(slave, TIOCSCTTY, 0);
            dup2(in, 0);
            dup2(out[1], 1);
            dup2(errorsOnTerminal ? slave : err[1], 2);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        if (slave >= 0) close(slave);
        out_ = out[0];
        err_ = err[0];
        if (errorsOnTerminal)
        {
            close(err[0]);
            err_ = master_; // reads fail (EIO) once the child has closed the terminal
        }
    }
    ~ChildProcess()
    {
        if (pid_ > 0 && !done_) kill(pid_, SIGKILL), Wait();
        if (master_ >= 0) close(master_);
        if (err_ != master_) close(err_);
        close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Type(const std::string& text)
    {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Reads what has arrived so far (waiting up to ms), keeping it.
    const ChildResult& Pump(int ms)
    {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, ms) > 0)
            for (int i = 0; i < 2; ++i)
                if (fds[i].revents & (POLLIN | POLLHUP))
                {
                    char buffer[4096];
                    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                    if (n > 0)
                        (i == 0 ? result_.out : result_.err).append(buffer, n);
                    else if (i == 0)
                        outOpen_ = false;
                    else
                        errOpen_ = false;
                }
        return result_;
    }
    // Pumps until the condition holds (up to 60 s).
    bool PumpUntil(const std::function<bool(const ChildResult&)>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done(result_) && std::chrono::steady_clock::now() < until) Pump(20);
        return done(result_);
    }
    // Pumps until standard error holds this text (up to 60 s).
    bool PumpUntilError(const std::string& text)
    {
        return PumpUntil([&](const ChildResult& r)
                         { return r.err.find(text) != std::string::npos; });
    }
    ChildResult Wait()
    {
        while (outOpen_ || errOpen_) Pump(100);
        int status = 0;
        waitpid(pid_, &status, 0);
        done_ = true;
        result_.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1, master_ = -1;
    bool outOpen_ = true, errOpen_ = true, done_ = false;
    ChildResult result_;
};

} // namespace updater::testing
