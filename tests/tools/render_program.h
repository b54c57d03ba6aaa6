// tarnwheel-gps render run as a program on the sample directory, and the
// receiver seconds its recordings are made of.
#pragma once

#include "sample_directory.h"

#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A burst of one second: its GGA sentence (of that time of day) and an RMC.
inline std::string Burst(int timeOfDay) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", timeOfDay / 3600, timeOfDay / 60 % 60,
                  timeOfDay % 60);
    return std::string("$GPGGA,") + time +
           ",3727.000,N,12207.000,W,1,08,0.9,30.0,M,-32.0,M,,*47\r\n$GPRMC," + time +
           ",A,3727.000,N,12207.000,W,000.0,000.0,221226,,*6A\r\n";
}

inline std::string Bursts(std::initializer_list<int> times) {
    std::string text;
    for (const int time : times) {
        text += Burst(time);
    }
    return text;
}

// A program run to its end, its standard output written to the file log and
// its standard error to errorLog (appended to log when they are one file);
// with a sizeLimit, writes past that many bytes fail, as on a full disk.
// The exit code; -1 for a signal.
inline int RunToLogs(std::vector<std::string> argv, const std::string& log,
                     const std::string& errorLog, rlim_t sizeLimit = 0) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen(log.c_str(), "w", stdout);
        std::freopen(errorLog.c_str(), errorLog == log ? "a" : "w", stderr);
        if (sizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real tarnwheel-gps on the sample directory.
class RenderProgram : public SampleDirectory {
  protected:
    int Render(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "render");
        return Run(arguments);
    }
    int Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {GPS_TOOL_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const int exitCode = RunToLogs(argv, backend.ProgramDir() + "render.log",
                                       backend.ProgramDir() + "render.err", fileSizeLimit);
        errors = backend.ReadProgramFile("render.err");
        output = backend.ReadProgramFile("render.log") + errors;
        return exitCode;
    }

    std::string output; // standard output, then standard error
    std::string errors;
    rlim_t fileSizeLimit = 0;
};
