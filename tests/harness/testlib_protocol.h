/* Messages the preloaded test library sends to the harness over the control
 * socket named by RAILSHOW_TEST_FD. Both sides are built on the same machine
 * from this header, so the struct travels as raw bytes. */
#ifndef RAILSHOW_TESTLIB_PROTOCOL_H
#define RAILSHOW_TESTLIB_PROTOCOL_H

#include <stdint.h>

enum {
    RAILSHOW_MSG_FRAME = 1, /* sent from usleep; the program waits for one byte back */
    RAILSHOW_MSG_EXIT = 2   /* sent once at exit; no answer expected */
};

struct railshow_test_msg {
    uint32_t kind;
    uint32_t seeded;     /* exit: 1 when seed48 was called */
    uint64_t frame;      /* frame: its number from 1; exit: the number of frames */
    int64_t usleep_us;   /* frame: the usleep argument */
    /* Since the previous message (for exit: since the last frame). */
    uint64_t out_bytes;    /* bytes written to fd 1 */
    uint64_t out_newlines; /* of which '\n': the pty's ONLCR doubles them */
    uint64_t out_writes;   /* write calls on fd 1 */
    uint64_t polls;        /* poll, ppoll and select calls */
    /* Whole-run totals, filled in the exit message. */
    uint64_t total_out_bytes;
    uint64_t total_out_writes;
    uint64_t total_polls;
    uint64_t drand48_calls;
    uint16_t seed[3];
    uint16_t pad;
};

/* The program's own state, kept by the test library in a page that the test
 * shares (RAILSHOW_TEST_PROBE) and reads at any moment, whatever the program
 * is doing: every field a uint32_t, each read and written whole. */
struct railshow_test_probe {
    uint32_t changes; /* futex word: bumped after every change of the rest */
    uint32_t release; /* futex word: the test bumps it to let a hold go on */
    uint32_t held;    /* the point the program waits at (RAILSHOW_AT_...), 0 while none */
    uint32_t holds;   /* holds reached so far */
    uint32_t pauses;  /* usleep calls */
    /* Writes to fd 1: begun once nothing stands between them and the system
     * call, ended when it has returned. */
    uint32_t writes_begun, writes_ended;
    uint32_t short_writes;     /* ended with less than asked for, none failed */
    uint32_t eintr, eagain;    /* ended failing so */
    uint32_t bytes;            /* written */
    /* Polls of fd 1 for room to write, and how many of them found none. */
    uint32_t room_polls_begun, room_polls_ended, room_polls_in_vain;
};

/* The points at which RAILSHOW_TEST_HOLD holds the program and
 * RAILSHOW_TEST_RAISE_AT makes it send itself a signal. */
enum {
    RAILSHOW_AT_PAUSE = 1, /* usleep, as it is called: after the frame's stop check */
    RAILSHOW_AT_WRITE = 2, /* a write to fd 1, before its system call */
    RAILSHOW_AT_ROOM = 3,  /* a poll of fd 1 for room, once it has returned */
    RAILSHOW_AT_ENDWIN = 4, /* endwin, before it does anything */
    RAILSHOW_AT_POLL = 5    /* a poll of fd 1 for room, before its system call */
};

#endif
