#pragma once

#include "screen/frame_pause.hpp"

#include <csignal>
#include <ctime>

// How the show ends before its end, whatever comes in whatever order.
//
// Every signal that can be caught and whose default action ends the process
// ends the show instead at the end of its frame, through the teardown, which
// gives the terminal back; then the program ends by that signal. A signal
// that whoever started the show ignores stays ignored; the interrupt and
// suspend signals are ignored. The first such signal fixes a deadline about
// a second away: every wait from then on (for room, in a write, the cursor's
// park, endwin's output and drain) ends by it, however many signals follow.
// A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP) gives the
// terminal its modes and its exit sequences back at once, by async-signal-safe
// calls only, and dies by the same signal.

// Why the show stops before its end: the first signal that ends it, noted by
// its handler, or the error of a write of the show that failed.
extern volatile std::sig_atomic_t ending_signal;  // 0 while none has come
extern int write_error;                           // 0 while every write went out

// Installs the handlers, before curses touches the terminal, and keeps the
// terminal's modes for a crash. The alarm that cuts waits short rings on
// SIGALRM, so that one is caught even where whoever started the show ignores
// it (an outside SIGALRM is then ignored as asked) and let through where it
// is blocked: an inherited interval timer, or a SIGALRM sent from outside,
// ends the show as SIGTERM does.
void catch_deadly_signals();
// Once curses has the screen: what leaves it (attributes off, the cursor
// shown, the full-screen mode left), looked up now for a crash to write.
// Forgotten once the teardown has left the screen.
void keep_exit_sequences();
void forget_exit_sequences();

// No signal noted, no deadline, no wait open: as the program starts.
void reset_ending();

// Brackets a wait that follows a look at ending_signal (the pause, a write or
// poll waiting for the terminal). The first ending signal within one sets
// the alarm ringing every millisecond, which cuts a wait that began just
// after the look. From then on, until the outermost end_wait stops it, the
// alarm rings no later than the deadline, so that no wait in the bracket
// outlasts it, not even one made by curses after the look (endwin's drain).
void begin_wait();
void end_wait();
// A wait that is bounded by itself (a poll with a timeout) needs the first
// signal's ringing no more: the alarm then rings by the end of the bounded
// wait that holds it, or by the deadline. Only once ending_signal is set.
void end_cut();

// The longest pause between two frames, in milliseconds, rounded up: how long
// one wait for the terminal may last once the show is ending.
inline constexpr int frame_ms = (FRAME_PAUSE_LIMIT_US + 999) / 1000;

// When a wait that begins now must end: a frame from now, and no later than
// the deadline. Only once ending_signal is set.
timespec wait_end();
// The deadline itself, for a wait that may last until it.
timespec ending_deadline();
// Milliseconds from now until `end`, rounded up, 0 once it has passed.
int ms_until(const timespec& end);
// True once the deadline has passed and the alarm has rung after it: what
// was queued for the terminal has been thrown away then, and nothing more
// may wait for it.
bool past_deadline();

// While one lives, the alarm rings at `end` and every millisecond after it,
// so that a wait that has just begun when it first rings is still cut, and
// no later than the deadline. One within another rings by the nearer end,
// and gives the outer its alarm back (as end_cut does). Only once
// ending_signal is set.
class BoundedWait {
public:
    explicit BoundedWait(const timespec& end);
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;
    ~BoundedWait();

    // The alarm has rung since this wait began.
    [[nodiscard]] bool rang() const;

private:
    friend void end_cut();
    timespec end_;
    BoundedWait* outer_;
    std::sig_atomic_t start_rings_ = 0;
};
