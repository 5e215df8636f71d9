#pragma once

// Starts a program in a new pseudo-terminal, as a shell would on a terminal
// of that size: the program leads a session of its own, with the terminal as
// its controlling terminal on standard input, output and error.

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

struct Started {
    pid_t pid = -1;   // -1 when the program could not be started; error says why
    int master = -1;  // the terminal's other side, for the caller to read and close
    int slave = -1;   // with keep_slave: the program's side, held open for the caller to close
    std::string error;
};

struct StartOptions {
    int rows = 24, cols = 80;
    int error_fd = -1;  // standard error goes here instead of to the terminal
    int kept_fd = -1;   // a descriptor the program keeps open across exec
    // Hold the program's side open too, as the shell that started it does:
    // the terminal then outlives the program, with whatever input it left.
    bool keep_slave = false;
    // Standard output does not wait (O_NONBLOCK), as some tools leave a
    // shared terminal: a write that would block fails with EAGAIN.
    bool nonblocking = false;
};

// argv[0] is looked for on PATH when it holds no "/". A program that cannot
// be executed exits with status 127.
Started start_in_pty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const StartOptions& options);

} // namespace harness
